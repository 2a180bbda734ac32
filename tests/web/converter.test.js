// The converter in the page against the native program: the same arguments on the same input
// give the same printed lines and the same output bytes, written into the opened folder.
'use strict';
const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const {TAB5, REL_IN, CASES, generatedTabular, generatedRelational, lines, runNative, inputFile, scratch} = require('./converter_cases');

async function fillForm(page, {args, inputPath, fromFolder}) {
  const [type, , output, base, suppress, hectares] = args;
  await page.select('#zorbel-type', type);
  if (!fromFolder) await (await page.$('#zorbel-input')).uploadFile(inputPath);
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
  await h.useOriginPrivateFolder(page, run.folders);
  if (run.fromFolder) {
    // The input chosen from the opened folder itself: the folder's file, put in the file input.
    await page.evaluate(async (name, text) => {
      const root = await navigator.storage.getDirectory();
      const writable = await (await root.getFileHandle(name, {create: true})).createWritable();
      await writable.write(text);
      await writable.close();
      const picked = new DataTransfer();
      picked.items.add(await (await root.getFileHandle(name)).getFile());
      document.getElementById('zorbel-input').files = picked.files;
    }, run.args[1], fs.readFileSync(run.inputPath, 'latin1'));
  }
  await fillForm(page, run);
  const done = whenDone(page);
  await page.click('#zorbel-run');
  const status = await done;
  const shown = lines(await page.$eval('#zorbel-console', (e) => e.textContent));
  assert.equal(shown[0], 'zorbel ' + run.args.join(' '));
  return {status, lines: shown.slice(1).filter((l) => !/^\((written|downloaded) /.test(l)),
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


// Type 2 on a large file, into the opened folder, cancelled once it reads: nothing is left there.
async function assertCancelledRunWritesNothing(page, inputPath) {
  await h.useOriginPrivateFolder(page);
  await fillForm(page, {args: ['2', 'big.csv', 'by_pu.csv'], inputPath});
  const done = whenDone(page);
  await page.click('#zorbel-run');
  await page.waitForFunction(() => /^read /.test(document.getElementById('zorbel-status').textContent));
  await page.click('#zorbel-cancel');
  assert.equal(await done, null);
  await new Promise((r) => setTimeout(r, 500));
  assert.deepEqual(await h.readOriginPrivateFolder(page), {});
}

// Output names lead where they lead natively: into the opened folder's subfolders (a folder
// that is not there fails), through "..", with type 5's species name file beside the output.
// Whether the output is the input is judged by the files, not by their names.
function outputsInTheFolder(currentPage) {
  let page;
  before(() => { page = currentPage(); });
  const subfolders = [
    ['into a subfolder', ['1', 'in.csv', 'sub/out.csv']],
    ['into a folder that is not there', ['1', 'in.csv', 'nodir/out.csv']],
    ['through a subfolder and back', ['1', 'in.csv', 'sub/../x.csv']],
    ['type 5 into a subfolder of a subfolder', ['5', 'in.csv', 'sub/deeper/out.csv', '1']],
    ['a subfolder as the output', ['1', 'in.csv', 'sub']],
  ];
  for (const [name, args] of subfolders) {
    test(name, async () => {
      const inputPath = inputFile('in.csv', TAB5);
      const folders = ['sub/deeper'];
      assertSameRun(await runInPage(page, {args, inputPath, folders}), runNative(args, 'in.csv', inputPath, folders));
    });
  }

  test('the input chosen from the folder is refused as its output, by any name that leads to it', async () => {
    for (const output of ['in.csv', 'sub/../in.csv']) {
      const args = ['1', 'in.csv', output];
      const inputPath = inputFile('in.csv', 'pu,1\n5,2\n');
      const run = await runInPage(page, {args, inputPath, folders: ['sub'], fromFolder: true});
      const native = runNative(args, 'in.csv', inputPath, ['sub']);
      assert.deepEqual(run.lines, native.lines);
      assert.equal(run.status, 1);
      assert.deepEqual(Object.keys(run.files), ['in.csv'], 'the input stays, alone');
    }
  });

  test('an input from elsewhere and an output of the same name in the folder are two files', async () => {
    const inputPath = inputFile('in.csv', TAB5);
    await h.useOriginPrivateFolder(page);
    await page.evaluate(async () => {
      const root = await navigator.storage.getDirectory();
      const writable = await (await root.getFileHandle('in.csv', {create: true})).createWritable();
      await writable.write('an older file of that name\n');
      await writable.close();
    });
    await fillForm(page, {args: ['1', 'in.csv', 'in.csv'], inputPath});
    const done = whenDone(page);
    await page.click('#zorbel-run');
    assert.equal(await done, 0);
    const native = runNative(['1', 'in.csv', 'out.csv'], 'in.csv', inputPath);
    const files = await h.readOriginPrivateFolder(page);
    assert.ok(files['in.csv'].equals(native.files['out.csv']), 'the output took the older file\'s place');
  });

  test('a name out of the opened folder is refused', async () => {
    const run = await runInPage(page, {args: ['1', 'in.csv', '../x.csv'], inputPath: inputFile('in.csv', TAB5)});
    assert.equal(run.status, 1);
    assert.deepEqual(run.lines.slice(-2), ['cannot create output matrix file ../x.csv', 'Aborting Program.']);
    assert.deepEqual(run.files, {});
  });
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
});

describe('converter in the page', () => {
  for (const [name, args, content] of CASES) {
    test(name, async () => {
      const inputPath = inputFile(args[1], content);
      assertSameRun(await runInPage(page, {args, inputPath}), runNative(args, args[1], inputPath));
    });
  }

  describe('outputs in the opened folder', () => outputsInTheFolder(() => page));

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
    await assertCancelledRunWritesNothing(page, inputFile('big.csv', relational.repeat(6)));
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
        const shown = await page.$eval('#zorbel-console', (e) => e.textContent);
        for (const [file, bytes] of Object.entries(native.files)) {
          assert.ok(shown.includes(`(downloaded ${file})\n`), `the panel notes ${file}`);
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

  test('a worker that stays silent at its start is replaced, and the run gives the native bytes', async () => {
    // The first worker made is one that never answers, as Firefox's now and then on a busy machine.
    await page.evaluate(() => {
      const RealWorker = window.RealWorker = window.Worker;
      window.workersMade = 0;
      window.Worker = function (...args) {
        if (window.workersMade++ === 0) return {postMessage() {}, terminate() {}};
        return new RealWorker(...args);
      };
      window.tarsel.converterSilentStartMs = 300;
    });
    try {
      const args = ['1', 'in.csv', 'out.csv'];
      const inputPath = inputFile('in.csv', TAB5);
      assertSameRun(await runInPage(page, {args, inputPath}), runNative(args, 'in.csv', inputPath));
      assert.equal(await page.evaluate(() => window.workersMade), 2);
    } finally {
      await page.evaluate(() => {
        delete window.tarsel.converterSilentStartMs;
        window.Worker = window.RealWorker;
      });
    }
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

// The same in the page as one file opened from the disk, where the converter runs on one thread
// and puts its outputs in place once it has ended: in Firefox, whose page from the disk has an
// origin-private folder to stand in for an opened one (Chromium's has none).
describe('converter on one thread, in the page as one file', () => {
  let firefox;
  let onePage;
  before(async () => {
    firefox = await require('./engines').launchEngine('firefox');
    onePage = (await firefox.open('file://' + path.join(h.WEB_DIR, 'tarsel-tools.html'))).page;
    await onePage.waitForFunction(() => window.PakmorPage && window.PakmorPage.ready);
  });
  after(async () => {
    if (firefox) await firefox.close();
  });
  describe('outputs in the opened folder', () => outputsInTheFolder(() => onePage));
  test('a run into the folder gives the native bytes; a cancelled one writes nothing', async () => {
    for (const [, args, content] of [CASES[0], CASES[6]]) {
      const inputPath = inputFile(args[1], content);
      assertSameRun(await runInPage(onePage, {args, inputPath}), runNative(args, args[1], inputPath));
    }
    await assertCancelledRunWritesNothing(onePage, inputFile('big.csv', generatedRelational(10e6).repeat(6)));
  });
});
