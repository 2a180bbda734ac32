// The converter in the page against the native program: the same arguments on the same input
// give the same printed lines and the same output bytes, written into the opened folder.
'use strict';
const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const ZORBEL = process.env.ZORBEL || path.join(h.ROOT, 'build', 'bin', 'zorbel');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tarsel-web-converter-'));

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

// The native program in a folder of its own holding the input: its lines (standard output,
// then standard error), status and every file it wrote.
function runNative(args, inputName, inputPath) {
  const dir = fs.mkdtempSync(path.join(scratch, 'native-'));
  fs.copyFileSync(inputPath, path.join(dir, inputName));
  const r = spawnSync(ZORBEL, args, {cwd: dir, encoding: 'latin1', maxBuffer: 1 << 26});
  const files = {};
  for (const name of fs.readdirSync(dir)) if (name !== inputName) files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, {recursive: true});
  return {status: r.status, lines: [...lines(r.stdout), ...lines(r.stderr)], files};
}

async function fillForm(page, {args, inputPath}) {
  const [type, , output, base, suppress, hectares] = args;
  await page.select('#zorbel-type', type);
  await (await page.$('#zorbel-input')).uploadFile(inputPath);
  await page.$eval('#zorbel-output', (e, v) => { e.value = v; }, output);
  if (type === '5') {
    await page.$eval('#zorbel-base', (e, v) => { e.value = v; }, base);
    await page.$eval('#zorbel-suppress', (e, on) => { if (e.checked !== on) e.click(); }, suppress !== undefined);
    await page.$eval('#zorbel-hectares', (e, on) => { if (e.checked !== on) e.click(); }, hectares !== undefined);
  }
}

function whenDone(page) {
  return page.evaluate(() => new Promise((resolve) =>
    document.addEventListener('zorbel-done', (e) => resolve(e.detail.status), {once: true})));
}

// The page's run: the program's lines in its console (after the command line it shows, and
// without its own notes on files written), the status and the files in the opened folder.
async function runInPage(page, run) {
  await h.useOriginPrivateFolder(page);
  await fillForm(page, run);
  const done = whenDone(page);
  await page.click('#zorbel-run');
  const status = await done;
  const shown = lines(await page.$eval('#zorbel-console', (e) => e.textContent));
  assert.equal(shown[0], 'zorbel ' + run.args.join(' '));
  return {status, lines: shown.slice(1).filter((l) => !l.startsWith('(written ')),
          files: await h.readOriginPrivateFolder(page)};
}

function assertSameRun(inPage, native) {
  assert.deepEqual(inPage.lines, native.lines);
  assert.equal(inPage.status, native.status);
  assert.deepEqual(Object.keys(inPage.files).sort(), Object.keys(native.files).sort());
  for (const [name, bytes] of Object.entries(native.files)) {
    assert.ok(inPage.files[name].equals(bytes), `${name} differs from the native program's`);
  }
}

function inputFile(name, content) {
  const dir = fs.mkdtempSync(path.join(scratch, 'in-'));
  const file = path.join(dir, name);
  fs.writeFileSync(file, content, 'latin1');
  return file;
}

// ---- the tests --------------------------------------------------------------------------

let server;
let browser;
let page;
before(async () => {
  server = await h.serve();
  browser = await h.launch();
  page = await h.openPage(browser, server.url);
});
after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

describe('converter in the page', () => {
  const wide = 'pu,' + Array.from({length: 3000}, (_, i) => i + 1).join(',') + '\n7,' +
    Array.from({length: 3000}, (_, i) => i + 1).join(',') + '\n';
  const cases = [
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
    ['fails: output is the input', ['1', 'in.csv', 'in.csv'], 'pu,1\n5,2\n'],
    ['fails: base species index not a number', ['5', 'in.csv', 'out.csv', 'x'], TAB5],
  ];
  for (const [name, args, content] of cases) {
    test(name, async () => {
      const inputPath = inputFile(args[1], content);
      assertSameRun(await runInPage(page, {args, inputPath}), runNative(args, args[1], inputPath));
    });
  }

  const tabular = generatedTabular(10e6, false);
  const named = generatedTabular(10e6, true);
  const relational = generatedRelational(10e6);
  const puFirst = relational.replace(/^species,pu/, 'pu,species');
  const large = [
    ['type 1', ['1', 'tab.csv', 'rel.csv'], tabular],
    ['type 5', ['5', 'tab.csv', 'rel.csv', '1000'], named],
    ['type 2', ['2', 'rel.csv', 'by_pu.csv'], relational],
    ['type 3', ['3', 'rel.csv', 'by_species.csv'], relational],
    ['type 4', ['4', 'rel.csv', 'by_pu.csv'], puFirst],
  ];
  for (const [name, args, content] of large) {
    test(`${name} on a 10 MB file`, async () => {
      const inputPath = inputFile(args[1], content);
      assertSameRun(await runInPage(page, {args, inputPath}), runNative(args, args[1], inputPath));
    });
  }

  test('a cancelled run writes nothing, and the next run works', async () => {
    const big = inputFile('big.csv', relational.repeat(6));
    await h.useOriginPrivateFolder(page);
    await fillForm(page, {args: ['2', 'big.csv', 'by_pu.csv'], inputPath: big});
    const done = whenDone(page);
    await page.click('#zorbel-run');
    await page.waitForFunction(() => /^read /.test(document.getElementById('zorbel-status').textContent));
    await page.click('#zorbel-cancel');
    assert.equal(await done, null);
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(await h.readOriginPrivateFolder(page), {});
    assert.match(await page.$eval('#zorbel-console', (e) => e.textContent), /Cancelled: no file was written\.\n$/);

    const args = ['2', 'in.csv', 'out.csv'];
    const inputPath = inputFile('in.csv', REL_IN);
    assertSameRun(await runInPage(page, {args, inputPath}), runNative(args, 'in.csv', inputPath));
    // The page after a run, kept for a person to look at.
    if (process.env.WEB_ARTIFACTS) {
      fs.mkdirSync(process.env.WEB_ARTIFACTS, {recursive: true});
      await page.screenshot({path: path.join(process.env.WEB_ARTIFACTS, 'converter.png'), fullPage: true});
    }
  });

  // Without a folder each output is downloaded whole once the run is complete: type 2 writes
  // its output backwards in pieces, type 5 writes two files.
  describe('without a folder the outputs are downloaded', () => {
    const downloads = fs.mkdtempSync(path.join(scratch, 'downloads-'));
    before(async () => {
      const cdp = await page.createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
    });
    for (const [name, args, content] of [large[2], large[1]]) {
      test(name, async () => {
        const inputPath = inputFile(args[1], content);
        const native = runNative(args, args[1], inputPath);
        await page.evaluate(() => window.tarsel.useFolder(null));
        await fillForm(page, {args, inputPath});
        const done = whenDone(page);
        await page.click('#zorbel-run');
        assert.equal(await done, 0);
        for (const [file, bytes] of Object.entries(native.files)) {
          const where = path.join(downloads, file);
          for (let i = 0; i < 200 && !(fs.existsSync(where) && fs.statSync(where).size === bytes.length); ++i) {
            await new Promise((r) => setTimeout(r, 50));
          }
          assert.ok(fs.readFileSync(where).equals(bytes), `${file} as downloaded`);
          fs.rmSync(where);
        }
      });
    }
  });

  // Type 5 on a long file, with an older output of the same name in the folder: its outputs
  // are made at once and written while the input is read, so the run is stopped or fails
  // once both are under way.
  describe('a run stopped while its outputs are written leaves the folder as it was', () => {
    const body = named.slice(named.indexOf('\n') + 1);
    const args = ['5', 'long.csv', 'rel.csv', '1'];
    const older = 'an older rel.csv\n';

    async function startLongRun() {
      const inputPath = inputFile('long.csv', named + body.repeat(11));
      await h.useOriginPrivateFolder(page);
      await page.evaluate(async (text) => {
        const root = await navigator.storage.getDirectory();
        const writable = await (await root.getFileHandle('rel.csv', {create: true})).createWritable();
        await writable.write(text);
        await writable.close();
      }, older);
      await fillForm(page, {args, inputPath});
      const done = whenDone(page);
      await page.click('#zorbel-run');
      await page.waitForFunction(() => /^read [1-9]/.test(document.getElementById('zorbel-status').textContent));
      return {done, inputPath};
    }

    async function assertFolderAsBefore() {
      const files = await h.readOriginPrivateFolder(page);
      assert.deepEqual(Object.keys(files), ['rel.csv']);
      assert.equal(files['rel.csv'].toString('latin1'), older);
    }

    test('cancelled', async () => {
      const {done} = await startLongRun();
      await page.click('#zorbel-cancel');
      assert.equal(await done, null);
      await assertFolderAsBefore();
    });

    test('failing to read the input (the file changed on the disk)', async () => {
      const {done, inputPath} = await startLongRun();
      fs.writeFileSync(inputPath, 'changed\n');
      assert.equal(await done, 1);
      const shown = lines(await page.$eval('#zorbel-console', (e) => e.textContent));
      assert.deepEqual(shown.slice(-2), ['cannot read input matrix file long.csv', 'Aborting Program.']);
      await assertFolderAsBefore();
    });
  });

  test('a file too large for the memory fails with a message saying so and writes nothing', async () => {
    // A low ceiling on the module's memory stands for a browser that has no more to give.
    await page.evaluate(() => { window.tarsel.converterMemoryLimitMB = 128; });
    const errorsBefore = page.errors.length;
    try {
      const run = await runInPage(page, {args: ['2', 'rel.csv', 'by_pu.csv'], inputPath: inputFile('rel.csv', relational.repeat(8))});
      assert.equal(run.status, 1);
      // The program's own message where its main thread meets the limit, the page's where one of
      // its threads does.
      const last = run.lines.slice(-2).join('\n');
      assert.ok(last === 'not enough memory to convert input matrix file rel.csv\nAborting Program.' ||
                /^The conversion stopped: the browser has no more memory to give it; the file is too large to convert in the page\.$/m.test(last), last);
      assert.deepEqual(run.files, {});
    } finally {
      await page.evaluate(() => { delete window.tarsel.converterMemoryLimitMB; });
      // The runtime logs the failure of the thread to the console: expected here.
      page.errors.splice(errorsBefore);
    }
  });

  test('the page raised no error of its own', () => {
    assert.deepEqual(page.errors, []);
  });
});
