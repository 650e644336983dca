// Starts the reference tus server on 127.0.0.1 for the upload tests: a file store in --dir,
// uploads under /files/, and the settings a test needs. Prints "listening <port>" once ready.
//   node tus-peer.mjs --dir DIR [--port N] [--expiry-ms N] [--max-size N] [--refuse-file PATH]
// --refuse-file: while that file exists, every HEAD and PATCH is refused with 403 by the
// server's request hook (a refusal the server sends before it reads a piece).
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs), []));
const modules = process.env.TOVRIN_TUS_PEER_MODULES || path.join(path.dirname(new URL(import.meta.url).pathname), 'node_modules');
const require = createRequire(path.join(modules, 'x.js'));
const { Server } = await import(require.resolve('@tus/server'));
const { FileStore } = await import(require.resolve('@tus/file-store'));

const datastore = new FileStore({
  directory: args.dir,
  expirationPeriodInMilliseconds: Number(args['expiry-ms'] || 0),
});
const refuseFile = args['refuse-file'];
const tus = new Server({
  path: '/files',
  datastore,
  maxSize: args['max-size'] ? Number(args['max-size']) : undefined,
  async onIncomingRequest(req) {
    if (refuseFile && fs.existsSync(refuseFile) && (req.method === 'HEAD' || req.method === 'PATCH'))
      throw { status_code: 403, body: 'Uploads to this object are refused.\n' };
  },
});
const server = http.createServer((req, res) => tus.handle(req, res));
server.listen(Number(args.port || 0), '127.0.0.1', () => {
  process.stdout.write(`listening ${server.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
