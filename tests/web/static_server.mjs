// A static file server on 127.0.0.1 for the page's tests: plain files, the usual
// types, nothing else (no special headers: the page must work from any static server).
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const Types = {'.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml',
               '.wasm': 'application/wasm', '.txt': 'text/plain'};

export async function serveDirectory(root, host = '127.0.0.1') {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        const file = path.join(root, path.normalize(name === '/' ? '/index.html' : name));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, {'content-type': Types[path.extname(file)] || 'application/octet-stream',
                                'content-length': fs.statSync(file).size});
        fs.createReadStream(file).pipe(response);
    });
    await new Promise(resolve => server.listen(0, host, resolve));
    return {url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise(resolve => server.close(resolve))};
}
