// The editor's scripts (the lines pakmor_script reads) played on the headless editor, the
// reference of the page's file round trips, and in the page as a person would, in any engine
// (a page of engines.js); and the files the browser tests start from.
'use strict';
const {execFileSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const assert = require('node:assert/strict');
const h = require('./harness');

const SCRIPT = process.env.PAKMOR_SCRIPT || path.join(h.ROOT, 'build', 'release', 'tests', 'web', 'editor', 'pakmor_script');
const FIXTURES = {
  example: path.join(h.ROOT, 'examples', 'input.dat'),
  halfMissing: path.join(h.ROOT, 'fuzz', 'corpus', 'pakmor_freeform', 'half_missing.dat'),
  oddValues: path.join(h.ROOT, 'fuzz', 'corpus', 'pakmor_freeform', 'odd_values.dat'),
  crOnly: path.join(h.ROOT, 'fuzz', 'corpus', 'pakmor_freeform', 'example_cr.dat'),
  traditional: path.join(h.ROOT, 'fuzz', 'corpus', 'pakmor_traditional', 'typical.dat'),
};

// What the headless editor writes and shows for the script, started in a folder holding `input`.
function reference(input, script) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pakmor-web-ref-'));
  try {
    if (input) fs.copyFileSync(input, path.join(dir, 'input.dat'));
    const out = execFileSync(SCRIPT, [], {cwd: dir, input: script.join('\n') + '\n'}).toString();
    const files = {};
    for (const name of fs.readdirSync(dir)) files[name] = fs.readFileSync(path.join(dir, name));
    return {boxes: out.split('\n').filter(Boolean), files};
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
}


const control = (win, name) => `[data-window="${win}"] [data-control="${name}"]`;

// Waits until the program waits for the next action or something modal is in front.
async function settle(page) {
  for (;;) {
    const s = await page.evaluate(() => window.PakmorPage.state());
    if (s.waiting || s.layers.length > 0) return s;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function clickBoxButton(page, selector, caption) {
  const at = await page.evaluate((selector, caption) =>
    [...document.querySelectorAll(`${selector} .pk-box-buttons button`)].findIndex((b) => b.textContent === caption),
  selector, caption);
  if (at < 0) throw new Error(`no button ${caption}`);
  await page.clickNth(`${selector} .pk-box-buttons button`, at);
}

// Answers whatever box or dialog stands in front, in turn, until the program waits again; the
// boxes met are pushed on `boxes` as "kind\ttext", as pakmor_script prints them.
async function answerAll(page, answers, boxes) {
  for (;;) {
    const s = await settle(page);
    if (!s.layers.length) return;
    const top = s.layers[s.layers.length - 1];
    if (top === 'box') {
      const box = await page.evaluate(() => {
        const all = document.querySelectorAll('.pk-box:not(.pk-filedialog)');
        const b = all[all.length - 1];
        return {kind: b.className.match(/pk-box-(\w+)/)[1], text: b.querySelector('.pk-box-text').textContent,
                title: b.querySelector('.pk-caption').textContent};
      });
      boxes.push(`${box.kind}\t${box.text}`);
      assert.equal(box.title, box.kind === 'confirmation' ? 'Confirm' : 'Pakmor');
      let button = 'OK';
      if (box.kind === 'confirmation') {
        const a = answers.confirm.shift();
        assert.ok(a, `unexpected confirmation: ${box.text}`);
        button = a === 'yes' ? 'Yes' : 'No';
      }
      await clickBoxButton(page, '.pk-box:not(.pk-filedialog)', button);
    } else if (top === 'dialog') {
      const choice = answers.choose.shift();
      assert.ok(choice, 'unexpected file dialog');
      // The dialog lists its folder, then gives the name field the focus.
      while (!(await page.evaluate(() => !!document.activeElement.closest('.pk-filedialog')))) {
        await new Promise((resolve) => setTimeout(resolve, 10));
      }
      if (choice === 'cancel') await clickBoxButton(page, '.pk-filedialog', 'Cancel');
      else await page.type('.pk-filedialog .pk-fd-name', choice, {replace: true, enter: true});
    } else {
      return;  // a modal window: the caller acts in it
    }
  }
}

// Performs one script line in the page, as pakmor_script performs it on the headless editor.
async function perform(page, line, answers, boxes) {
  const [command, name, ...rest] = line.split(' ');
  const text = line.split(' ').slice(2).join(' ');
  switch (command) {
    case 'type': {
      const box = control('main', name);
      if (!text) await page.type(box, '', {replace: true});
      for (let i = 0; i < text.length; ++i) {
        await page.type(box, text[i], {replace: i === 0});
        await answerAll(page, answers, boxes);
      }
      break;
    }
    case 'click': {
      const target = await page.evaluate((candidates) => candidates.find((c) => document.querySelector(c)),
        [`${control('main', name)} input[type=checkbox]`, control('main', name), `[data-control="${name}"]`]);
      await page.click(target);
      break;
    }
    case 'select': {
      const index = Number(rest[0]);
      const radios = `${control('main', name)} input[type=radio]`;
      if (await page.evaluate((s) => !!document.querySelector(s), radios)) {
        await page.clickNth(radios, index);
      } else {
        await page.click(`${control('main', name)} .pk-combo-drop`);
        await page.clickNth(`${control('main', name)} .pk-combo-item`, index);
      }
      break;
    }
    case 'page':
      await page.click(`${control('main', 'PageControl1')} .pk-tab:nth-child(${Number(name) + 1})`);
      break;
    case 'keys': {
      const inside = await page.evaluate(() => !!document.activeElement.closest('[data-window="main"]'));
      if (!inside) await page.evaluate((s) => document.querySelector(s).focus(), control('main', 'Button1'));
      const keys = name.split('+');
      await page.chord(keys.slice(0, -1), keys[keys.length - 1].toLowerCase());
      break;
    }
    case 'answer':
      answers.confirm.push(name);
      return;
    case 'choose':
      answers.choose.push(name);
      return;
    case 'start':
    case 'separator':
      return;  // the page starts when the folder is opened; the separator is the page's locale
    default:
      throw new Error(`unknown command ${command}`);
  }
  await answerAll(page, answers, boxes);
}

module.exports = {FIXTURES, reference, control, settle, clickBoxButton, answerAll, perform};
