// Starts the reference tus server on 127.0.0.1 for the upload tests: a file store in --dir,
// uploads under /files/, and the settings a test needs. Prints "listening <port>" once ready.
//   node tus-peer.mjs --dir DIR [--port N] [--expiry-ms N] [--max-size N] [--refuse-file PATH]
//                    [--hold-patch-ms N] [--log PATH] [--unsigned-file PATH]
// --refuse-file: while that file exists, the methods it names (HEAD and PATCH when it is empty)
// are refused with 403 by the server's request hook (a refusal sent before a piece is read).
// --unsigned-file: lines "<method> <n>": the next n requests of that method are answered 401, as
// a storage that no longer accepts the signature answers. Lines "signature <value>": from the
// first PATCH that carries that signature on, every request with it is answered 401 (a ticket the
// storage stops accepting stays refused; a PATCH refused before its body is read loses its answer
// with the connection, and the HEAD after it hears the refusal).
// --hold-patch-ms: every PATCH past an upload's first byte waits that long before the server
// looks at the upload (pieces slower than a short expiry).
// --log: one line per request as it arrives: "<method> <path> <Upload-Offset>".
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
const unsignedFile = args['unsigned-file'];
const refusedSignatures = new Set();
const unsigned = (method, signature) => {
  if (!unsignedFile || !fs.existsSync(unsignedFile))
    return false;
  let hit = false;
  const all = fs.readFileSync(unsignedFile, 'utf8').split('\n').filter(Boolean);
  const lines = all.map((line) => {
    const [name, n] = line.trim().split(/\s+/);
    if (name === 'signature') {
      if (n === signature && (method === 'PATCH' || refusedSignatures.has(n))) {
        refusedSignatures.add(n);
        hit = true;
      }
      return line;
    }
    if (name !== method || !(Number(n) > 0) || hit)
      return line;
    hit = true;
    return `${name} ${Number(n) - 1}`;
  });
  if (hit && lines.some((line, i) => line !== all[i]))
    fs.writeFileSync(unsignedFile, lines.join('\n') + '\n');
  return hit;
};
const holdPatchMs = Number(args['hold-patch-ms'] || 0);
const logFile = args.log;
const refused = (method) => {
  if (!refuseFile || !fs.existsSync(refuseFile))
    return false;
  const named = fs.readFileSync(refuseFile, 'utf8').split(/\s+/).filter(Boolean);
  return (named.length ? named : ['HEAD', 'PATCH']).includes(method);
};
const tus = new Server({
  path: '/files',
  datastore,
  maxSize: args['max-size'] ? Number(args['max-size']) : undefined,
  async onIncomingRequest(req) {
    if (unsigned(req.method, req.headers.get('x-signature')))
      throw { status_code: 401, body: 'The signature is not valid.\n' };
    if (refused(req.method))
      throw { status_code: 403, body: 'Uploads to this object are refused.\n' };
    if (holdPatchMs > 0 && req.method === 'PATCH' && Number(req.headers.get('upload-offset')) > 0)
      await new Promise((resolve) => setTimeout(resolve, holdPatchMs));
  },
});
const server = http.createServer((req, res) => {
  if (logFile)
    fs.appendFileSync(logFile, `${req.method} ${req.url} ${req.headers['upload-offset'] ?? ''}\n`);
  tus.handle(req, res);
});
server.listen(Number(args.port || 0), '127.0.0.1', () => {
  process.stdout.write(`listening ${server.address().port}\n`);
});
process.on('SIGTERM', () => process.exit(0));
