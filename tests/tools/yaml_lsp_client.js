// A small LSP client for the YAML language server: opens documents under
// schemas and prints, as JSON, the diagnostics of each and the answers to the
// completion and hover requests asked for.
//   node yaml_lsp_client.js SERVER_JS JOB.json
// JOB: {schemas: {URI: [glob...]}, open: [{path, requests: [{kind, line, character}]}]}
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const path = require('path');

const [serverJs, jobFile] = process.argv.slice(2);
const job = JSON.parse(fs.readFileSync(jobFile, 'utf8'));
const server = spawn(process.execPath, [serverJs, '--stdio'], { stdio: ['pipe', 'pipe', 'inherit'] });

const settings = {
  yaml: { schemas: job.schemas, yamlVersion: '1.1', validate: true, completion: true, hover: true, format: { enable: false } },
};
let nextId = 1;
const pending = new Map();
const diagnostics = new Map();

function send(msg) {
  const body = JSON.stringify(Object.assign({ jsonrpc: '2.0' }, msg));
  server.stdin.write(`Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`);
}
function request(method, params) {
  const id = nextId++;
  send({ id, method, params });
  return new Promise((resolve) => pending.set(id, resolve));
}
function notify(method, params) { send({ method, params }); }

let buffer = Buffer.alloc(0);
server.stdout.on('data', (chunk) => {
  buffer = Buffer.concat([buffer, chunk]);
  for (;;) {
    const head = buffer.indexOf('\r\n\r\n');
    if (head < 0) return;
    const m = /Content-Length: (\d+)/i.exec(buffer.slice(0, head).toString());
    const len = Number(m[1]);
    if (buffer.length < head + 4 + len) return;
    const msg = JSON.parse(buffer.slice(head + 4, head + 4 + len).toString());
    buffer = buffer.slice(head + 4 + len);
    handle(msg);
  }
});

function handle(msg) {
  if (msg.id !== undefined && msg.method) {
    // The server asks the client: its settings, or to register capabilities.
    let result = null;
    if (msg.method === 'workspace/configuration') result = msg.params.items.map((i) => settings[i.section] || settings.yaml);
    send({ id: msg.id, result });
    return;
  }
  if (msg.id !== undefined) {
    const resolve = pending.get(msg.id);
    pending.delete(msg.id);
    if (resolve) resolve(msg.result);
    return;
  }
  if (msg.method === 'textDocument/publishDiagnostics') diagnostics.set(msg.params.uri, msg.params.diagnostics);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function diagnosticsOf(uri) {
  // Validation is debounced; wait until the server has published for this file.
  for (let i = 0; i < 200 && !diagnostics.has(uri); ++i) await sleep(50);
  return diagnostics.get(uri) || null;
}

async function main() {
  const root = 'file://' + path.resolve(job.root || '.');
  await request('initialize', {
    processId: process.pid,
    rootUri: root,
    capabilities: {
      workspace: { configuration: true, didChangeConfiguration: { dynamicRegistration: true } },
      textDocument: {
        completion: { completionItem: { snippetSupport: true, documentationFormat: ['plaintext'] } },
        hover: { contentFormat: ['plaintext'] },
        publishDiagnostics: {},
      },
    },
  });
  notify('initialized', {});
  notify('workspace/didChangeConfiguration', { settings });
  const out = [];
  for (const doc of job.open) {
    const uri = 'file://' + path.resolve(doc.path);
    const text = fs.readFileSync(doc.path, 'utf8');
    notify('textDocument/didOpen', { textDocument: { uri, languageId: 'yaml', version: 1, text } });
    const entry = { path: doc.path, diagnostics: await diagnosticsOf(uri), answers: [] };
    for (const r of doc.requests || []) {
      const params = { textDocument: { uri }, position: { line: r.line, character: r.character } };
      const method = r.kind === 'hover' ? 'textDocument/hover' : 'textDocument/completion';
      entry.answers.push({ request: r, result: await request(method, params) });
    }
    out.push(entry);
  }
  process.stdout.write(JSON.stringify(out, null, 1) + '\n');
  await request('shutdown', null);
  notify('exit', null);
  setTimeout(() => process.exit(0), 200);
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
