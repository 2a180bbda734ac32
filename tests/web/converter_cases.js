// The converter's inputs shared by the browser tests, and the native program's run on them
// (the reference every page run is held to).
'use strict';
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const ZORBEL = process.env.ZORBEL || path.join(h.ROOT, 'build', 'bin', 'zorbel');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarsel-web-converter-'));
process.on('exit', () => fs.rmSync(scratch, {recursive: true, force: true}));

// ---- inputs ----------------------------------------------------------------------------

const TAB5 = 'PUID,koala,glider,owl\n10,0,3.5,12\n11,,1,0\n12,20000,,\n';
const REL_IN = 'species,pu,amount\n1,30,5\n2,10,0.5\n3,20,0\n';

// A repeatable pseudo-random sequence, so that a failure names the same file every run.
function random(seed) {
  let x = seed >>> 0;
  return () => ((x = (Math.imul(x, 1664525) + 1013904223) >>> 0) / 2 ** 32);
}

function amount(next) {
  const r = next();
  if (r < 0.4) return '0';
  if (r < 0.7) return String(Math.floor(next() * 1000));
  if (r < 0.95) return (next() * 100).toFixed(1 + Math.floor(next() * 8));
  return r < 0.97 ? '' : '1e' + Math.floor(next() * 12);
}

// Tabular, about `bytes` long: species ids (or names) across, one planning unit per line.
function generatedTabular(bytes, names) {
  const next = random(7);
  const species = 400;
  const header = ['PUID'];
  for (let s = 1; s <= species; ++s) header.push(names ? 'sp' + s : String(s * 3));
  const lines = [header.join(',')];
  let size = lines[0].length;
  for (let pu = 1; size < bytes; ++pu) {
    const cells = [String(pu * 7 % 100003)];
    for (let s = 0; s < species; ++s) cells.push(amount(next));
    const line = cells.join(next() < 0.5 ? ',' : '\t');
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join('\n') + '\n';
}

// Relational (species,pu,amount, or pu,species,amount), about `bytes` long, in no order and
// with many equal keys, so that the sort's own order of equal keys shows.
function generatedRelational(bytes) {
  const next = random(11);
  const lines = ['species,pu,amount'];
  let size = lines[0].length;
  while (size < bytes) {
    const line = `${Math.floor(next() * 500)},${Math.floor(next() * 20000)},${amount(next) || '0'}`;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.join('\n') + '\n';
}

// ---- one run each way -------------------------------------------------------------------

function lines(text) {
  const list = text.split('\n');
  if (list[list.length - 1] === '') list.pop();
  return list;
}

// The native program in a folder of its own holding the input and the subfolders named in
// `folders`: its lines (standard output, then standard error), status and every file it wrote
// ({path: Buffer}, subfolders' files too).
function runNative(args, inputName, inputPath, folders = []) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  fs.copyFileSync(inputPath, path.join(dir, inputName));
  for (const folder of folders) fs.mkdirSync(path.join(dir, folder), {recursive: true});
  const r = spawnSync(ZORBEL, args, {cwd: dir, encoding: 'latin1', maxBuffer: 1 << 26});
  const files = {};
  for (const name of fs.readdirSync(dir, {recursive: true})) {
    const where = path.join(dir, name);
    if (name !== inputName && fs.statSync(where).isFile()) files[name] = fs.readFileSync(where);
  }
  fs.rmSync(dir, {recursive: true});
  return {status: r.status, lines: [...lines(r.stdout), ...lines(r.stderr)], files};
}

function inputFile(name, content) {
  const dir = fs.mkdtempSync(path.join(scratch, 'in-'));
  const file = path.join(dir, name);
  fs.writeFileSync(file, content, 'latin1');
  return file;
}

// The command line's cases: [name, arguments, the input's content].
const wide = 'pu,' + Array.from({length: 3000}, (_, i) => i + 1).join(',') + '\n7,' +
  Array.from({length: 3000}, (_, i) => i + 1).join(',') + '\n';
const CASES = [
  ['type 1, amounts above 0', ['1', 'in.csv', 'out.csv'], 'puid,1,2,5\n10,0,3.5,12\n11,,1,0\n'],
  ['type 1, number forms', ['1', 'in.csv', 'out.csv'],
   'pu,1,2,3,4,5,6,7,8,9,10,11,12,13,14\n10.7,0.0000001,-4,1e,0x10,inf,nan,+2.5,1e400,.5,3000000000,abc,-0,1e-310,1e-400\n'],
  ['type 1, delimiters, CR LF and a lone CR', ['1', 'in.csv', 'out.csv'], 'pu;1 2\t3|4\r\n9;1:2^3*4\r\n5,\r4,2\r\r\n'],
  ['type 1, cells beyond the species', ['1', 'in.csv', 'out.csv'], 'pu,1,2\n5,1,2,3,0\n6,1\n7,0,0,x\n'],
  ['type 1, a long line', ['1', 'in.csv', 'out.csv'], wide],
  ['type 1, an empty file', ['1', 'in.csv', 'out.csv'], ''],
  ['type 5, worked example', ['5', 'in.csv', 'out.csv', '1'], TAB5],
  ['type 5, headers suppressed, hectares', ['5', 'in.csv', 'out.csv', '1', '1', '1'], TAB5],
  ['type 5, adjacent commas, names split', ['5', 'in.csv', 'out.csv', '100'], 'pu.id,Koala habitat,sp.1,c\r\n5,,,7\r\n6, ,7\r\n'],
  ['type 2, worked example', ['2', 'in.csv', 'out.csv'], REL_IN],
  ['type 2, equal keys', ['2', 'in.csv', 'out.csv'], 'h\n1,5,0\n2,5,0\n3,5,0\n4,30,1\n5,10,1\n6,30,1\n7,10,1\n'],
  ['type 2, every amount and odd cells', ['2', 'in.csv', 'out.csv'],
   'h\n1,2,0\n1,1,-2.5\n1,3,-0\n1,4,3000000000\n1,5,1e400\n1;30;5\n3 10 3 99\n4,5\n6\nx,y,z\n'],
  ['type 3, by species', ['3', 'in.csv', 'out.csv'], 'species,pu,amount\n2,10,0.500000\n3,20,0\n1,30,5\n'],
  ['type 4, pu first', ['4', 'in.csv', 'out.csv'], 'pu,species,amount\n30,1,5\n10,2,0.5\n20,3,0\n'],
  ['fails: base species index not a number', ['5', 'in.csv', 'out.csv', 'x'], TAB5],
];

module.exports = {TAB5, REL_IN, CASES, generatedTabular, generatedRelational, lines, runNative, inputFile, scratch};
