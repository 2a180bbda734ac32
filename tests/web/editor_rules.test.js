// The editor's number, schedule and file round-trip tests, built as WebAssembly, run in the
// browser: the page computes and writes what the desktop program does.
'use strict';
const {test} = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const h = require('./harness');

const TESTS_DIR = process.env.WASM_TESTS_DIR || path.join(h.ROOT, 'build', 'wasm', 'wasm-tests');

test('the editor tests pass in the browser', async () => {
  const server = await h.serve(TESTS_DIR);
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + 'index.html', {waitUntil: 'load'});
    await page.waitForFunction(() => window.testStatus !== undefined, {timeout: 600000, polling: 200});
    const lines = await page.evaluate(() => window.testLines);
    const status = await page.evaluate(() => window.testStatus);
    const summary = lines.filter((l) => /^\[ {2}(PASSED|FAILED) {2}\]|^\[==========\]/.test(l));
    assert.ok(lines.some((l) => /^\[ {2}PASSED {2}\] \d+ tests?\./.test(l)), lines.join('\n'));
    assert.equal(status, 0, lines.filter((l) => /FAILED|Failure|Expected|Which is|Value of/.test(l)).join('\n'));
    console.log(summary.join('\n'));
  } finally {
    await browser.close();
    await server.close();
  }
});
