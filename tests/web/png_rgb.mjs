// Reads the PNG pictures quillmoor-headless and Chromium's screenshots write (8-bit
// RGB or RGBA, not interlaced; the alpha is dropped) into RGB bytes, and writes RGB
// pictures, with Node's own zlib.
import fs from 'node:fs';
import zlib from 'node:zlib';

export function readRgbPng(file) {
    const data = Buffer.isBuffer(file) ? file : fs.readFileSync(file);
    let width = 0, height = 0, channels = 3;
    const idat = [];
    for (let at = 8; at < data.length;) {
        const length = data.readUInt32BE(at), type = data.toString('ascii', at + 4, at + 8);
        const body = data.subarray(at + 8, at + 8 + length);
        if (type === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('not an 8-bit RGB or RGBA PNG');
            channels = body[9] === 6 ? 4 : 3;
        } else if (type === 'IDAT') {
            idat.push(body);
        }
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels, pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? pixels[y * stride + x - channels] : 0, b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
            pixels[y * stride + x] = (line[x] + predictor) & 255;
        }
    }
    if (channels === 3) return {width, height, rgb: pixels};
    const rgb = Buffer.alloc(width * height * 3);
    for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) pixels.copy(rgb, j, i, i + 3);
    return {width, height, rgb};
}

// Writes `picture` ({width, height, rgb}) as an 8-bit RGB PNG, each line filtered by
// its left neighbour (flat areas compress to almost nothing).
export function writeRgbPng(file, {width, height, rgb}) {
    const crcTable = Array.from({length: 256}, (_, n) => {
        for (let k = 0; k < 8; ++k) n = n & 1 ? 0xedb88320 ^ (n >>> 1) : n >>> 1;
        return n >>> 0;
    });
    const crc = bytes => {
        let c = 0xffffffff;
        for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
        return (c ^ 0xffffffff) >>> 0;
    };
    const chunk = (type, body) => {
        const head = Buffer.alloc(8), tail = Buffer.alloc(4);
        head.writeUInt32BE(body.length, 0);
        head.write(type, 4, 'ascii');
        tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
        return Buffer.concat([head, body, tail]);
    };
    const header = Buffer.alloc(13);
    header.writeUInt32BE(width, 0);
    header.writeUInt32BE(height, 4);
    header[8] = 8;
    header[9] = 2;
    const stride = width * 3, raw = Buffer.alloc((stride + 1) * height);
    for (let y = 0; y < height; ++y) {
        raw[y * (stride + 1)] = 1;
        for (let x = 0; x < stride; ++x)
            raw[y * (stride + 1) + 1 + x] = (rgb[y * stride + x] - (x >= 3 ? rgb[y * stride + x - 3] : 0)) & 255;
    }
    fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
                                          chunk('IDAT', zlib.deflateSync(raw, {level: 9})), chunk('IEND', Buffer.alloc(0))]));
}
