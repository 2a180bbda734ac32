// The editor in the page, driven in headless Chromium as a person would: every control at the
// model's place, the tab order, the boxes, and file round trips whose bytes must equal what the
// headless editor (pakmor_script) writes for the same actions.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const SHOTS = path.join(process.env.WEB_ARTIFACTS || path.join(h.ROOT, 'build', 'web-artifacts'), 'editor');
const script = require('./editor_script');
const {FIXTURES, reference, control} = script;
const {PuppeteerPage} = require('./engines');

let server, browser;
test.before(async () => {
  server = await h.serve();
  browser = await h.launch();
  fs.mkdirSync(SHOTS, {recursive: true});
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

// A fresh page whose editor is ready; `language` sets the page's locale.
async function editorPage({language, noFolderAccess} = {}) {
  const page = await browser.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.evaluateOnNewDocument((lang, noFolder) => {
    if (lang) Object.defineProperty(navigator, 'language', {get: () => lang});
    if (noFolder) Object.defineProperty(window, 'showDirectoryPicker', {value: undefined});
  }, language || null, !!noFolderAccess);
  await page.setViewport({width: 1100, height: 900});
  await page.goto(server.url, {waitUntil: 'load'});
  await page.waitForFunction(() => window.PakmorPage && window.PakmorPage.ready);
  await settle(page);
  return page;
}

// The script's actions on a puppeteer page, through the actions every engine has.
const driven = new WeakMap();
const drive = (page) => {
  if (!driven.has(page)) driven.set(page, new PuppeteerPage(page));
  return driven.get(page);
};
const settle = (page) => script.settle(drive(page));
const answerAll = (page, answers, boxes) => script.answerAll(drive(page), answers, boxes);
const clickBoxButton = (page, selector, caption) => script.clickBoxButton(drive(page), selector, caption);
const perform = (page, line, answers, boxes) => script.perform(drive(page), line, answers, boxes);

async function openFolderWith(page, input) {
  const bytes = input ? fs.readFileSync(input).toString('base64') : null;
  await page.evaluate(async (b64) => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, {recursive: true});
    await root.getDirectoryHandle('sub', {create: true});
    if (b64) {
      const w = await (await root.getFileHandle('input.dat', {create: true})).createWritable();
      await w.write(Uint8Array.from(atob(b64), (c) => c.charCodeAt(0)));
      await w.close();
    }
    window.tarsel.useFolder(root);
  }, bytes);
}

// Opens a folder holding `input` as input.dat and waits until the editor has started in it.
async function openedFolder(page, input) {
  await openFolderWith(page, input);
  await page.waitForFunction(() => /opened folder/.test(document.getElementById('pakmor-note').textContent));
}

// Plays the script on a folder in the page; returns the boxes met and the folder's files.
async function playInFolder(page, input, script) {
  const answers = {confirm: [], choose: []};
  const boxes = [];
  await openedFolder(page, input);
  await answerAll(page, answers, boxes);
  for (const line of script) await perform(page, line, answers, boxes);
  return {boxes, files: await h.readOriginPrivateFolder(page)};
}

// ---- Layout ----

test('every control of every window stands at its model place, with its hint', async () => {
  const page = await editorPage();
  const windows = await page.evaluate(() => window.PakmorPage.query('geometry'));
  const main = windows.find((w) => w.window === 'main');
  const pages = main.controls.filter((c) => c.kind === 'tabsheet');
  assert.equal(pages.length, 7);
  for (let p = 0; p < pages.length; ++p) {
    await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(${p + 1})`);
    await settle(page);
    const rects = await page.evaluate(() => {
      const out = {};
      const win = document.querySelector('[data-window="main"]');
      const client = win.querySelector('.pk-client').getBoundingClientRect();
      const outer = win.getBoundingClientRect();
      out[''] = [client.width, client.height, outer.width, outer.height];
      for (const e of win.querySelectorAll('[data-control]')) {
        const r = e.getBoundingClientRect();
        out[e.dataset.control] = [r.left - client.left, r.top - client.top, r.width, r.height, e.offsetParent !== null,
                                  e.getAttribute('title') || ''];
      }
      return out;
    });
    assert.deepEqual(rects[''], [...main.client.slice(2), ...main.bounds.slice(2)], 'the window\'s inside and outer size');
    const byName = new Map(main.controls.map((c) => [c.name, c]));
    // A control's place within the window: its parents' places added, and a page's sheet area.
    const origin = (c) => {
      if (!c.parent) return [0, 0];
      const parent = byName.get(c.parent);
      const at = origin(parent);
      if (parent.kind === 'tabsheet') {
        const pc = byName.get(parent.parent);
        return [at[0] + pc.sheetArea[0], at[1] + pc.sheetArea[1]];
      }
      return [at[0] + parent.bounds[0], at[1] + parent.bounds[1]];
    };
    let checked = 0;
    for (const c of main.controls) {
      const r = rects[c.name];
      if (c.kind === 'tabsheet' || !r || !r[4]) continue;
      const o = origin(c);
      const where = `${c.name} on page ${p + 1}`;
      assert.ok(Math.abs(r[0] - (o[0] + c.bounds[0])) < 0.5 && Math.abs(r[1] - (o[1] + c.bounds[1])) < 0.5,
                `${where}: at ${r.slice(0, 2)}, model ${[o[0] + c.bounds[0], o[1] + c.bounds[1]]}`);
      if (!c.autoSize) assert.ok(Math.abs(r[2] - c.bounds[2]) < 0.5, `${where}: width ${r[2]}, model ${c.bounds[2]}`);
      if (c.kind !== 'label') assert.ok(Math.abs(r[3] - c.bounds[3]) < 0.5, `${where}: height ${r[3]}, model ${c.bounds[3]}`);
      if (c.kind !== 'tabsheet') assert.equal(r[5], c.hint, `${where}: hint`);
      ++checked;
    }
    assert.ok(checked > 8, `page ${p + 1}: only ${checked} controls seen`);
    const caption = await page.$eval(`${control('main', 'PageControl1')} .pk-tab:nth-child(${p + 1})`, (e) => e.textContent);
    const shot = await page.$('[data-window="main"]');
    await shot.screenshot({path: path.join(SHOTS, `main-${p + 1}-${caption.replace(/ /g, '-')}.png`)});
  }
  // The page's zoom scales every place alike: the same page drawn at 150 %.
  await page.setViewport({width: 1100, height: 900, deviceScaleFactor: 1.5});
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(1)`);
  await (await page.$('[data-window="main"]')).screenshot({path: path.join(SHOTS, 'main-1-Problem-150.png')});
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('Tab follows the model\'s order: Boundaries before Miscellaneous, Browse before the input directory', async () => {
  const page = await editorPage();
  const focusOrder = async (from, steps) => {
    await page.focus(from);
    const seen = [];
    for (let i = 0; i < steps; ++i) {
      await page.keyboard.press('Tab');
      seen.push(await page.evaluate(() => {
        const e = document.activeElement;
        const c = e.closest('[data-control]');
        const radios = c && c.classList.contains('pk-radiogroup') ? [...c.querySelectorAll('input[type=radio]')] : [];
        return c ? c.dataset.control + (radios.length ? `/${radios.indexOf(e)}` : '') : e.tagName;
      }));
    }
    return seen;
  };
  // Save is disabled: the chain passes over it.
  assert.deepEqual(await focusOrder(control('main', 'Button1'), 8),
                   ['Button3', 'PageControl1', 'Edit3', 'Edit11', 'RadioGroup1/0', 'RadioGroup1/1', 'ButtonSaveAs', 'Button1']);
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(4)`);
  await settle(page);
  assert.deepEqual(await focusOrder(control('main', 'PageControl1') + ' .pk-tabs', 4), ['Button4', 'Edit17', 'Edit12', 'Edit15']);
  await page.close();
});

// ---- File round trips against the headless editor ----

const ROUND_TRIPS = [
  {name: 'worked example: run mode, cost threshold and schedule, saved in place', input: FIXTURES.example,
   script: ['start', 'page 1', 'click cbxHeuroOn', 'select ComboBox1 3', 'click cbxItImpOn', 'page 2', 'type Edit4 250',
            'type Edit6 5000', 'click CheckBox2', 'type Edit7 0.5', 'page 5', 'click CheckBox3', 'type Edit13 42.5',
            'type Edit1 3', 'click ButtonSave']},
  {name: 'worked example saved as a traditional file under a new name', input: FIXTURES.example,
   script: ['start', 'select RadioGroup1 0', 'page 2', 'type Edit5 2000000', 'type Edit2 0.95', 'answer no', 'click Button3',
            'choose trad.dat', 'click ButtonSaveAs']},
  {name: 'a traditional file read, edited and saved back in the freeform style', input: FIXTURES.traditional,
   script: ['start', 'click BtnClose', 'select RadioGroup1 0', 'answer yes', 'choose input.dat', 'click Button1', 'page 6', 'click CheckBox9',
            'type Edit9 12345', 'page 0', 'select RadioGroup1 1', 'choose free.dat', 'click ButtonSaveAs']},
  {name: 'a file with keywords missing: the warning, then the regional separator and a save', input: FIXTURES.halfMissing,
   language: 'de-DE', script: ['separator ,', 'start', 'click BtnClose', 'type Edit3 2,5', 'page 4', 'type Edit19 0,25', 'click ButtonSave']},
  {name: 'odd values and lone CR line ends read and written back', input: FIXTURES.oddValues,
   script: ['start', 'page 4', 'click CheckBox4', 'choose odd.dat', 'click ButtonSave']},
  {name: 'lone CR line ends', input: FIXTURES.crOnly, script: ['start', 'page 6', 'type Edit8 0.25', 'click ButtonSave']},
  // The boxes: a bad number, the three checks, the Exit question answered No.
  {name: 'boxes: a bad number, the checks before saving, Exit answered No', input: FIXTURES.example,
   script: ['start', 'type Edit11 abc', 'click ButtonSave', 'type Edit11 -2', 'type Edit3 -1', 'click ButtonSave',
            'answer no', 'click Button3']},
  {name: 'a species file picked by its Browse button, the file saved by Ctrl+S', input: FIXTURES.example,
   script: ['start', 'page 3', 'choose spec2.dat', 'click Button6', 'type Edit22 edges.dat', 'keys Ctrl+S']},
  {name: 'no input.dat: the start-up error, then Save turns into Save As', input: null,
   script: ['start', 'type Edit11 4', 'choose new.dat', 'click ButtonSave']},
];

for (const t of ROUND_TRIPS) {
  test(`round trip in an opened folder: ${t.name}`, async () => {
    const want = reference(t.input, t.script);
    const page = await editorPage({language: t.language});
    const got = await playInFolder(page, t.input, t.script).catch(async (e) => {
      await page.screenshot({path: path.join(SHOTS, "failed-round-trip.png")});
      console.log("page boxes:", JSON.stringify(await page.$$eval(".pk-box-text", (b) => b.map((x) => x.textContent))), page.errors);
      throw e;
    });
    assert.deepEqual(got.boxes, want.boxes);
    assert.deepEqual(Object.keys(got.files).sort(), Object.keys(want.files).sort());
    for (const [name, bytes] of Object.entries(want.files))
      assert.ok(got.files[name].equals(bytes), `${name} differs:\n${got.files[name]}\n---\n${bytes}`);
    assert.deepEqual(page.errors, []);
    await page.close();
  });
}

test('a save the folder refuses part way says so and leaves the old file and the changes', async () => {
  const page = await editorPage();
  await openedFolder(page, FIXTURES.example);
  await page.type(control('main', 'Edit11'), '7');
  await page.evaluate(() => {
    FileSystemWritableFileStream.prototype.write = async () => {
      throw new DOMException('no room', 'QuotaExceededError');
    };
  });
  await page.click(control('main', 'ButtonSave'));
  const boxes = [];
  await answerAll(page, {confirm: [], choose: []}, boxes);
  assert.deepEqual(boxes, ['error\tDisk full.']);
  const files = await h.readOriginPrivateFolder(page);
  assert.ok(files['input.dat'].equals(fs.readFileSync(FIXTURES.example)), 'the old file stays');
  assert.equal(await page.$eval(control('main', 'ButtonSave'), (e) => e.disabled), false, 'Save stays enabled');
  await page.close();
});

test('the warning window lists the missing keywords beside the main window, which stays usable', async () => {
  const page = await editorPage();
  await openFolderWith(page, FIXTURES.halfMissing);
  await page.waitForSelector('[data-window="frmWarning"]:not([hidden])');
  const memo = await page.$eval(control('frmWarning', 'Memo1'), (e) => e.value);
  const missing = memo.trim().split('\n');
  assert.ok(missing.length > 5 && missing.includes('PUVSPRNAME'), memo);
  assert.equal((await settle(page)).layers.length, 0, 'the warning window is not modal');
  await (await page.$('[data-window="frmWarning"]')).screenshot({path: path.join(SHOTS, 'warning.png')});
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(2)`);
  await page.click(control('frmWarning', 'BtnClose'));
  await page.waitForSelector('[data-window="frmWarning"][hidden]');
  await page.close();
});

test('Exit starts on No (Enter and Escape keep the work), answered Yes ends the program; a box keeps the window behind it from any click', async () => {
  const page = await editorPage();
  await openedFolder(page, FIXTURES.example);
  await page.type(control('main', 'Edit11'), '5');
  for (const key of ['Enter', 'Escape']) {
    await page.click(control('main', 'Button3'));
    await page.waitForSelector('.pk-box-confirmation');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'No', 'the box starts on No');
    await page.keyboard.press(key);
    assert.deepEqual((await settle(page)).layers, [], `${key} answers the box`);
    assert.equal(await page.$eval('[data-window="main"]', (e) => e.hidden), false, `${key} keeps the window`);
  }
  await page.click(control('main', 'Button3'));
  await page.waitForSelector('.pk-box-confirmation');
  // The shade takes the click meant for Load: no dialog opens.
  await page.mouse.click(...await page.$eval(control('main', 'Button1'), (e) => {
    const r = e.getBoundingClientRect();
    return [r.left + 5, r.top + 5];
  }));
  assert.deepEqual((await settle(page)).layers, ['box']);
  await page.screenshot({path: path.join(SHOTS, 'exit-question.png')});
  await clickBoxButton(page, '.pk-box-confirmation', 'Yes');
  await page.waitForSelector('[data-window="main"][hidden]');
  await page.close();
});

test('the Choose Directory window lists the opened folder and its subfolders', async () => {
  const page = await editorPage();
  await openedFolder(page, FIXTURES.example);
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(4)`);
  await page.click(control('main', 'Button4'));
  await page.waitForSelector('[data-window="Fdir"]:not([hidden])');
  const rows = await page.$$eval(`${control('Fdir', 'DirectoryListBox1')} .pk-dirrow`, (r) => r.map((e) => e.textContent));
  assert.deepEqual(rows, ['/', 'folder', 'sub']);
  await page.screenshot({path: path.join(SHOTS, 'choose-directory.png')});
  const sub = (await page.$$(`${control('Fdir', 'DirectoryListBox1')} .pk-dirrow`))[2];
  await sub.click({clickCount: 2});
  await page.waitForFunction((sel) => document.querySelector(sel).value === '/folder/sub', {}, control('Fdir', 'Edit1'));
  await page.click(control('Fdir', 'Button1'));
  await page.waitForSelector('[data-window="Fdir"][hidden]');
  assert.equal(await page.$eval(control('main', 'Edit17'), (e) => e.value), '/folder/sub');
  await page.close();
});

test('without folder access one input.dat is opened by a file input and Save downloads it', async () => {
  const script = ['start', 'page 1', 'click cbxHeuroOn', 'page 2', 'type Edit6 200', 'click ButtonSave',
                  'page 0', 'select RadioGroup1 0', 'choose copy.dat', 'click ButtonSaveAs'];
  const want = reference(FIXTURES.example, script);
  const page = await editorPage({noFolderAccess: true});
  assert.match(await page.$eval('#pakmor-note', (e) => e.textContent), /cannot open a folder/);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'pakmor-web-dl-'));
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
  const input = await page.$('#pakmor-open-file');
  await input.uploadFile(FIXTURES.example);
  await page.waitForFunction(() => /Opened input.dat/.test(document.getElementById('pakmor-note').textContent));
  const answers = {confirm: [], choose: []};
  const boxes = [];
  for (const line of script) await perform(page, line, answers, boxes);
  for (const name of ['input.dat', 'copy.dat']) {
    const file = path.join(downloads, name);
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await new Promise((r) => setTimeout(r, 50));
    assert.ok(fs.readFileSync(file).equals(want.files[name]), `${name} as downloaded`);
  }
  assert.deepEqual(boxes, want.boxes);
  // Load picks the file with the browser's own chooser, read in the style now selected.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click(control('main', 'Button1'))]);
  await chooser.accept([FIXTURES.traditional]);
  await page.waitForFunction((sel) => document.querySelector(sel).textContent === '/local/typical.dat', {},
                             `${control('main', 'StatusBar1')}`);
  assert.equal(await page.$eval(control('main', 'Edit11'), (e) => e.value), '10');
  fs.rmSync(downloads, {recursive: true, force: true});
  await page.close();
});

// ---- What a screen reader hears ----

// The browser's accessibility tree, through the DevTools protocol: every control of the three
// windows, page by page, against the table a person read (tests/support/accessible_names.tsv).
test('a screen reader hears each control by the name of the table, on every page', async () => {
  const table = fs.readFileSync(path.join(h.ROOT, 'tests', 'support', 'accessible_names.tsv'), 'utf8')
    .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => {
      const [win, name, label, description] = l.split('\t');
      return {win, name, label, description: description || ''};
    });
  const page = await editorPage();
  const cdp = await page.createCDPSession();
  const heard = new Map();  // "window control" -> {name, description}, for the rows shown so far
  async function listen() {
    const {nodes} = await cdp.send('Accessibility.getFullAXTree');
    const byNode = new Map(nodes.filter((n) => n.backendDOMNodeId).map((n) => [n.backendDOMNodeId, n]));
    const {root: doc} = await cdp.send('DOM.getDocument', {depth: 0});
    for (const row of table) {
      const [name, item] = row.name.split('/');
      const root = await page.$(control(row.win, name));
      if (!root) continue;
      const target = item !== undefined ? (await root.$$('input[type=radio]'))[Number(item)]
        : await root.$('input[type=checkbox]') || await root.$('.pk-combo-field') || root;
      if (!(await target.evaluate((e) => e.checkVisibility()))) continue;
      // The element as the protocol's session knows it: marked for a moment to be found there.
      await target.evaluate((e) => e.setAttribute('data-ax-probe', ''));
      const {nodeId} = await cdp.send('DOM.querySelector', {nodeId: doc.nodeId, selector: '[data-ax-probe]'});
      const {node} = await cdp.send('DOM.describeNode', {nodeId});
      await target.evaluate((e) => e.removeAttribute('data-ax-probe'));
      const ax = byNode.get(node.backendNodeId);
      if (ax && !ax.ignored) {
        heard.set(`${row.win} ${row.name}`, {name: ax.name ? ax.name.value : '',
                                             description: ax.description ? ax.description.value : ''});
      }
    }
  }
  await openFolderWith(page, FIXTURES.halfMissing);  // the warning window comes up
  await page.waitForSelector('[data-window="frmWarning"]:not([hidden])');
  await listen();
  await page.click(control('frmWarning', 'BtnClose'));
  await page.waitForSelector('[data-window="frmWarning"][hidden]');
  for (let i = 1; i <= 7; i++) {
    await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(${i})`);
    if (i === 5) await page.click(`${control('main', 'CheckBox19')} input`);  // shows the frequency box
    await listen();
  }
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(4)`);
  await page.click(control('main', 'Button4'));
  await page.waitForSelector('[data-window="Fdir"]:not([hidden])');
  await listen();
  await page.click(control('Fdir', 'Button2'));
  const missed = [];
  for (const row of table) {
    const got = heard.get(`${row.win} ${row.name}`);
    if (!got) {
      missed.push(row.name);
      continue;
    }
    assert.deepEqual(got, {name: row.label, description: row.description}, `${row.win} ${row.name}`);
  }
  // The hidden Tarsel button is never shown.
  assert.deepEqual(missed, ['ButtonTarsel']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('after the error box of a wrong value the page shows its box, with the focus in it', async () => {
  const page = await editorPage();
  await openedFolder(page, FIXTURES.example);
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(5)`);
  const box = await page.$(control('main', 'Edit19'));
  await box.click({clickCount: 3});
  await page.keyboard.type('x1');
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(1)`);
  await page.click(control('main', 'ButtonSave'));
  const boxes = [];
  await answerAll(page, {confirm: [], choose: []}, boxes);
  assert.deepEqual(boxes, ["error\t'x1' is not a valid floating point value."]);
  assert.equal(await page.evaluate(() => document.activeElement.dataset.control), 'Edit19');
  assert.equal(await page.$eval(control('main', 'Edit19'), (e) => e.checkVisibility()), true, 'its page is shown');
  assert.equal(await page.$eval(control('main', 'Edit19'), (e) => e.value.slice(e.selectionStart, e.selectionEnd)), 'x1');
  await page.screenshot({path: path.join(SHOTS, 'error-then-focus.png')});
  const files = await h.readOriginPrivateFolder(page);
  assert.ok(files['input.dat'].equals(fs.readFileSync(FIXTURES.example)), 'nothing written');
  await page.close();
});

test('a second folder is not opened while a box of the editor waits, and is once it is answered', async () => {
  const page = await editorPage();
  const open = (name) => page.evaluate(async (name) => {
    const root = await navigator.storage.getDirectory();
    return window.tarsel.useFolder(await root.getDirectoryHandle(name, {create: true}));
  }, name);
  const header = () => page.$eval('#folder-name', (e) => e.textContent);
  await page.evaluate(async () => {
    const root = await navigator.storage.getDirectory();
    for await (const name of root.keys()) await root.removeEntry(name, {recursive: true});
  });
  assert.equal(await open('first'), true);
  await page.waitForSelector('.pk-box-error');  // "File not found.": the folder has no input.dat
  assert.equal(await page.$eval('#open-folder', (e) => e.disabled), true, 'Open folder waits for the box');
  assert.equal(await open('second'), false);
  assert.equal(await header(), 'first');
  assert.match(await page.$eval('#pakmor-note', (e) => e.textContent), /opened folder first:/);
  await clickBoxButton(page, '.pk-box-error', 'OK');
  assert.equal(await page.$eval('#open-folder', (e) => e.disabled), false);
  assert.equal(await open('second'), true);
  assert.equal(await header(), 'second');
  assert.match(await page.$eval('#pakmor-note', (e) => e.textContent), /opened folder second:/);
  await page.close();
});

test('the warning window and the Choose Directory window follow their title bar, by mouse and by touch', async () => {
  const page = await editorPage();
  await page.setViewport({width: 1100, height: 900, hasTouch: true});
  await openFolderWith(page, FIXTURES.halfMissing);
  const drag = async (win, touch) => {
    const at = () => page.$eval(`[data-window="${win}"]`, (e) => [e.offsetLeft, e.offsetTop]);
    const before = await at();
    const [x, y] = await page.$eval(`[data-window="${win}"] .pk-title`, (e) => {
      const r = e.getBoundingClientRect();
      return [r.left + 40, r.top + 10];
    });
    if (touch) {
      await page.touchscreen.touchStart(x, y);
      for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(x + 20 * i, y + 16 * i);
      await page.touchscreen.touchEnd();
    } else {
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x + 100, y + 80, {steps: 5});
      await page.mouse.up();
    }
    assert.deepEqual(await at(), [before[0] + 100, before[1] + 80], `${win} moved ${touch ? 'by touch' : 'by mouse'}`);
  };
  await page.waitForSelector('[data-window="frmWarning"]:not([hidden])');
  await drag('frmWarning', false);
  await drag('frmWarning', true);
  await page.click(control('frmWarning', 'BtnClose'));
  await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(4)`);
  await page.click(control('main', 'Button4'));
  await page.waitForSelector('[data-window="Fdir"]:not([hidden])');
  await drag('Fdir', false);
  await drag('Fdir', true);
  await page.screenshot({path: path.join(SHOTS, 'choose-directory-moved.png')});
  await page.close();
});

test('a page narrower than the editor scrolls sideways, the editor whole, and a box shades all of it', async () => {
  const page = await editorPage();
  await page.setViewport({width: 380, height: 800});
  const sizes = await page.evaluate(() => {
    const section = document.getElementById('editor').closest('section');
    const main = document.querySelector('[data-window="main"]').getBoundingClientRect();
    return {page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
            spill: main.right - section.getBoundingClientRect().right};
  });
  assert.ok(sizes.page > 0, 'the page scrolls sideways');
  assert.ok(sizes.spill < 0, 'the main window lies inside the editor\'s panel');
  // Scrolled to its end, the right-most button is there to be clicked.
  const onTop = (selector) => page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    const x = r.left + r.width / 2, y = r.top + r.height / 2;
    return x >= 0 && x < window.innerWidth && document.elementFromPoint(x, y) === e;
  });
  await page.$eval(control('main', 'Button3'), (e) => e.scrollIntoView({block: 'center', inline: 'nearest'}));
  assert.equal(await onTop(control('main', 'Button3')), true, 'Exit is in view and not covered');
  await page.type(control('main', 'Edit11'), '5');
  await page.click(control('main', 'Button3'));
  await page.waitForSelector('.pk-box-confirmation');
  assert.equal(await page.$eval('.pk-shade', (e) => e.getBoundingClientRect().width), await page.$eval('#editor', (e) => e.scrollWidth));
  await page.screenshot({path: path.join(SHOTS, 'narrow.png'), fullPage: true});
  await page.close();
});
