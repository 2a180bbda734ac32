// The page in the three browser engines, Chromium, Firefox and WebKit, served and as the one
// file opened from the disk: the main window's controls at the model's places, the editor's
// round trips through the file input and downloads (the bytes equal the headless editor's),
// its boxes and warning window, and the converter on the command line's cases (the bytes and
// printed lines equal the native program's; a cancelled run writes nothing). Outside Chromium
// there is no folder access: this is the path those browsers take.
'use strict';
const {describe, test, before, after} = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');
const {launchEngine} = require('./engines');
const script = require('./editor_script');
const {CASES, generatedRelational, lines, runNative, inputFile} = require('./converter_cases');

const {FIXTURES, reference, control} = script;
const ENGINES = (process.env.WEB_ENGINES || 'chromium,firefox,webkit').split(',');
const SHOTS = path.join(process.env.WEB_ARTIFACTS || path.join(h.ROOT, 'build', 'web-artifacts'), 'engines');
const ONE_FILE = 'file://' + path.join(h.WEB_DIR, 'tarsel-tools.html');

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(page, fn, ...args) {
  for (let i = 0; i < 3000; ++i) {
    const value = await page.evaluate(fn, ...args);
    if (value) return value;
    await pause(20);
  }
  throw new Error(`waited too long for ${fn}`);
}

// A fresh page whose editor is ready, every download it hands over kept for the test.
async function freshPage(page, url) {
  await page.goto(url);
  await until(page, () => !!(window.PakmorPage && window.PakmorPage.ready));
  await page.evaluate(() => {
    window.__downloads = [];
    window.tarsel.download = (name, data) => {
      window.__downloads.push(new Blob([data]).arrayBuffer().then((buffer) => {
        const bytes = new Uint8Array(buffer);
        let binary = '';
        for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        return [name, btoa(binary)];
      }));
    };
  });
  await script.settle(page);
}

// The downloads since the last call: {name: Buffer}.
async function takeDownloads(page) {
  const got = await page.evaluate(async () => {
    const all = await Promise.all(window.__downloads);
    window.__downloads = [];
    return all;
  });
  return Object.fromEntries(got.map(([name, b64]) => [name, Buffer.from(b64, 'base64')]));
}

// In the page: each shown control of the main window against its model place (its parents'
// places added, and a page's sheet area); what differs, and how many were checked.
function placeMismatches(main) {
  const win = document.querySelector('[data-window="main"]');
  const client = win.querySelector('.pk-client').getBoundingClientRect();
  const byName = new Map(main.controls.map((c) => [c.name, c]));
  const origin = (c) => {
    if (!c.parent) return [0, 0];
    const parent = byName.get(c.parent);
    const at = origin(parent);
    const area = parent.kind === 'tabsheet' ? byName.get(parent.parent).sheetArea : parent.bounds;
    return [at[0] + area[0], at[1] + area[1]];
  };
  const wrong = [];
  let checked = 0;
  for (const c of main.controls) {
    const e = win.querySelector(`[data-control="${c.name}"]`);
    if (c.kind === 'tabsheet' || !e || e.offsetParent === null) continue;
    const r = e.getBoundingClientRect();
    const o = origin(c);
    const near = (a, b) => Math.abs(a - b) < 0.5;
    if (!near(r.left - client.left, o[0] + c.bounds[0]) || !near(r.top - client.top, o[1] + c.bounds[1]) ||
        (!c.autoSize && !near(r.width, c.bounds[2])) || (c.kind !== 'label' && !near(r.height, c.bounds[3])) ||
        (e.getAttribute('title') || '') !== c.hint) {
      wrong.push(`${c.name}: ${[r.left - client.left, r.top - client.top, r.width, r.height]} model ${c.bounds}`);
    }
    ++checked;
  }
  return {wrong, checked};
}

// Opens a file as input.dat through the editor's file input and plays the script.
async function playOnFile(page, input, lines) {
  await page.setFile('#pakmor-open-file', input);
  await until(page, () => /^Opened /.test(document.getElementById('pakmor-note').textContent));
  const answers = {confirm: [], choose: []};
  const boxes = [];
  await script.answerAll(page, answers, boxes);
  for (const line of lines) await script.perform(page, line, answers, boxes);
  return boxes;
}

async function convert(page, args, inputPath) {
  const [type, , output, base, suppress, hectares] = args;
  await page.evaluate((type, output, base, suppress, hectares) => {
    const set = (id, value) => {
      const e = document.getElementById(id);
      e.value = value;
      e.dispatchEvent(new Event('change'));
    };
    const check = (id, on) => {
      const e = document.getElementById(id);
      if (e.checked !== on) e.click();
    };
    set('zorbel-type', type);
    set('zorbel-output', output);
    if (type === '5') {
      set('zorbel-base', base);
      check('zorbel-suppress', suppress);
      check('zorbel-hectares', hectares);
    }
    window.__done = undefined;
    document.addEventListener('zorbel-done', (e) => { window.__done = {status: e.detail.status}; }, {once: true});
  }, type, output, base || '', suppress !== undefined, hectares !== undefined);
  await page.setFile('#zorbel-input', inputPath);
  await page.click('#zorbel-run');
}

const doneStatus = async (page) => (await until(page, () => window.__done)).status;
const shownLines = async (page) => lines(await page.evaluate(() => document.getElementById('zorbel-console').textContent));

for (const engine of ENGINES) {
  describe(`in ${engine}`, () => {
    let browser;
    let server;
    let page;
    before(async () => {
      fs.mkdirSync(SHOTS, {recursive: true});
      server = await h.serve();
      browser = await launchEngine(engine);
      page = await browser.open('about:blank');
    });
    after(async () => {
      if (browser) await browser.close();
      if (server) await server.close();
    });

    for (const form of ['served', 'one file']) {
      const url = () => (form === 'served' ? server.url : ONE_FILE);
      const shot = (what) => path.join(SHOTS, `${engine}-${form.replace(' ', '-')}-${what}.png`);

      describe(`the page ${form}`, () => {
        test('the main window\'s controls stand at the model\'s places; the page says what it can do', async () => {
          await freshPage(page, url());
          const [main] = await page.evaluate(() => window.PakmorPage.query('geometry'));
          for (let p = 0; p < 7; ++p) {
            await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(${p + 1})`);
            await script.settle(page);
            const {wrong, checked} = await page.evaluate(placeMismatches, main);
            assert.deepEqual(wrong, [], `page ${p + 1}`);
            assert.ok(checked > 8, `page ${p + 1}: only ${checked} controls seen`);
          }
          await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(1)`);
          const can = await page.evaluate(() => ({
            threads: window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function',
            oneThreadNote: !document.getElementById('converter-note').hidden,
            folders: typeof window.showDirectoryPicker === 'function',
            openFolder: !document.getElementById('open-folder').hidden,
          }));
          assert.equal(can.oneThreadNote, !can.threads, 'the one-thread note shows where there are no threads');
          assert.equal(can.openFolder, can.folders, 'Open folder shows where the browser can open one');
          if (form === 'one file') assert.equal(can.threads, false, 'a page from the disk has no isolation');
          await page.screenshot(shot('main'));
        });

        test('round trip through the file input: Save and Save As download what the headless editor writes', async () => {
          const lines = ['start', 'page 1', 'click cbxHeuroOn', 'page 2', 'type Edit6 200', 'click ButtonSave',
                         'page 0', 'select RadioGroup1 0', 'choose copy.dat', 'click ButtonSaveAs'];
          const want = reference(FIXTURES.example, lines);
          await freshPage(page, url());
          assert.deepEqual(await playOnFile(page, FIXTURES.example, lines), want.boxes);
          const got = await takeDownloads(page);
          assert.deepEqual(Object.keys(got).sort(), ['copy.dat', 'input.dat']);
          for (const name of Object.keys(got)) assert.ok(got[name].equals(want.files[name]), `${name} as downloaded`);
        });

        test('the boxes: a bad number, the checks before saving, Exit answered No', async () => {
          const lines = ['start', 'type Edit11 abc', 'click ButtonSave', 'type Edit11 -2', 'type Edit3 -1', 'click ButtonSave',
                         'answer no', 'click Button3'];
          const want = reference(FIXTURES.example, lines);
          await freshPage(page, url());
          assert.deepEqual(await playOnFile(page, FIXTURES.example, lines), want.boxes);
          assert.deepEqual(await takeDownloads(page), {});
        });

        test('the warning window lists the missing keywords and follows its title bar', async () => {
          await freshPage(page, url());
          await page.setFile('#pakmor-open-file', FIXTURES.halfMissing);
          await until(page, () => !document.querySelector('[data-window="frmWarning"]').hidden);
          const memo = await page.evaluate((s) => document.querySelector(s).value, control('frmWarning', 'Memo1'));
          assert.ok(memo.trim().split('\n').includes('PUVSPRNAME'), memo);
          const at = () => page.evaluate(() => {
            const e = document.querySelector('[data-window="frmWarning"]');
            return [e.offsetLeft, e.offsetTop];
          });
          const before = await at();
          await page.drag('[data-window="frmWarning"] .pk-title', [100, 80]);
          assert.deepEqual(await at(), [before[0] + 100, before[1] + 80]);
          await page.screenshot(shot('warning'));
          await page.click(control('frmWarning', 'BtnClose'));
          await until(page, () => document.querySelector('[data-window="frmWarning"]').hidden);
        });

        describe('the converter on the command line\'s cases', () => {
          before(() => freshPage(page, url()));
          for (const [name, args, content] of CASES) {
            test(name, async () => {
              const inputPath = inputFile(args[1], content);
              const native = runNative(args, args[1], inputPath);
              await convert(page, args, inputPath);
              const status = await doneStatus(page);
              const shown = await shownLines(page);
              assert.equal(shown[0], 'zorbel ' + args.join(' '));
              assert.deepEqual(shown.slice(1).filter((l) => !/^\(downloaded /.test(l)), native.lines);
              assert.equal(status, native.status);
              const got = await takeDownloads(page);
              assert.deepEqual(Object.keys(got).sort(), Object.keys(native.files).sort());
              for (const [file, bytes] of Object.entries(native.files)) assert.ok(got[file].equals(bytes), `${file} differs`);
            });
          }

          test('a cancelled run writes nothing, and the next run works', async () => {
            const big = inputFile('big.csv', generatedRelational(10e6).repeat(6));
            await convert(page, ['2', 'big.csv', 'by_pu.csv'], big);
            await until(page, () => /^read /.test(document.getElementById('zorbel-status').textContent));
            await page.click('#zorbel-cancel');
            assert.equal(await doneStatus(page), null);
            await pause(300);
            assert.deepEqual(await takeDownloads(page), {});
            assert.equal((await shownLines(page)).pop(), 'Cancelled: no file was written.');
            const [, args, content] = CASES[0];
            const inputPath = inputFile(args[1], content);
            await convert(page, args, inputPath);
            assert.equal(await doneStatus(page), 0);
            assert.ok((await takeDownloads(page))['out.csv'].equals(runNative(args, args[1], inputPath).files['out.csv']));
            await page.evaluate(() => document.getElementById('zorbel-console').scrollIntoView({block: 'end'}));
            await page.screenshot(shot('converter'));
          });
        });

        test('the page raised no error of its own', () => {
          assert.deepEqual(page.errors, []);
        });
      });
    }
  });
}
