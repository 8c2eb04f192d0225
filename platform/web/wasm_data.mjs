// WebAssembly's LEB128 numbers: read from `bytes` at `at` (the value and where the next
// field starts), or written as a Buffer; U unsigned, S signed.
export const readU = (bytes, at) => {
    let value = 0, shift = 0, byte;
    do {
        byte = bytes[at++];
        value += (byte & 0x7f) * 2 ** shift;
        shift += 7;
    } while (byte & 0x80);
    return [value, at];
};
export const readS = (bytes, at) => {
    let value = 0n, shift = 0n, byte;
    do {
        byte = bytes[at++];
        value |= BigInt(byte & 0x7f) << shift;
        shift += 7n;
    } while (byte & 0x80);
    if (byte & 0x40) value -= 1n << shift;
    return [Number(value), at];
};
export const writeU = value => {
    const out = [];
    do {
        let byte = value % 128;
        value = Math.floor(value / 128);
        if (value) byte |= 0x80;
        out.push(byte);
    } while (value);
    return Buffer.from(out);
};
export const writeS = value => {
    const out = [];
    for (let v = BigInt(value); ;) {
        const byte = Number(v & 0x7fn);
        v >>= 7n;
        if ((v === 0n && !(byte & 0x40)) || (v === -1n && byte & 0x40)) {
            out.push(byte);
            return Buffer.from(out);
        }
        out.push(byte | 0x80);
    }
};

// `wasm` with each of its sections of id `id` replaced by what `rewrite` makes of it:
// `rewrite(body, end)` is given where the section's contents start and end in `wasm`
// and returns the new contents (the section's id and size are written around them).
export function withSectionRewritten(wasm, id, rewrite) {
    const parts = [wasm.subarray(0, 8)];
    for (let at = 8; at < wasm.length;) {
        const [size, body] = readU(wasm, at + 1);
        const end = body + size;
        if (wasm[at] === id) {
            const section = rewrite(body, end);
            parts.push(Buffer.from([id]), writeU(section.length), section);
        } else {
            parts.push(wasm.subarray(at, end));
        }
        at = end;
    }
    return Buffer.concat(parts);
}

// The data section of a WebAssembly program with its active segments merged where
// they lie at most `gap` bytes apart, the gaps written as zeros. The optimizer cuts
// the data into thousands of segments around every run of zeros, which saves raw
// bytes but costs more than it saves once the file is compressed for the network
// (each cut adds a header and breaks the compressor's matches); the program's memory
// starts as zeros, so the merged segments fill it exactly as the cut ones did.
// Throws on a program it does not know how to read (a passive segment, another
// memory, an offset that is not a constant).
export function mergeDataSegments(wasm, gap = 1024) {
    if (wasm.readUInt32BE(0) !== 0x0061736d) throw new Error('not a WebAssembly program');
    let segmentCount = -1;
    const merged = withSectionRewritten(wasm, 11, body => {
        let [count, k] = readU(wasm, body);
        const segments = [];
        for (let i = 0; i < count; ++i) {
            const [flags, k1] = readU(wasm, k);
            if (flags !== 0 || wasm[k1] !== 0x41) throw new Error('a data segment that is not active at a constant offset');
            const [offset, k2] = readS(wasm, k1 + 1);
            if (wasm[k2] !== 0x0b) throw new Error('a data segment offset that is not one constant');
            const [length, k3] = readU(wasm, k2 + 1);
            segments.push({offset, bytes: wasm.subarray(k3, k3 + length)});
            k = k3 + length;
        }
        segments.sort((a, b) => a.offset - b.offset);
        const runs = [];
        for (const s of segments) {
            const last = runs[runs.length - 1];
            const lastEnd = last ? last.offset + last.length : 0;
            if (last && s.offset < lastEnd) throw new Error('overlapping data segments');
            if (last && s.offset - lastEnd <= gap) {
                last.pieces.push(Buffer.alloc(s.offset - lastEnd), s.bytes);
                last.length = s.offset + s.bytes.length - last.offset;
            } else {
                runs.push({offset: s.offset, length: s.bytes.length, pieces: [s.bytes]});
            }
        }
        const out = [writeU(runs.length)];
        for (const m of runs) out.push(Buffer.from([0, 0x41]), writeS(m.offset), Buffer.from([0x0b]), writeU(m.length), ...m.pieces);
        segmentCount = runs.length;
        return Buffer.concat(out);
    });
    // A data count section (bulk memory) must say the new number.
    return withSectionRewritten(merged, 12, () => writeU(segmentCount));
}
