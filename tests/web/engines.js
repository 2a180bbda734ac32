// The three browser engines behind one small set of actions, so that one test drives the page
// in each: Chromium and Firefox through puppeteer (CDP, WebDriver BiDi), WebKit, Safari's
// engine, through its WebDriver (WebKitWebDriver starting MiniBrowser on a virtual display).
'use strict';
const fs = require('node:fs');
const net = require('node:net');
const {spawn} = require('node:child_process');
const puppeteer = require('puppeteer-core');
const h = require('./harness');

const FIREFOX = process.env.FIREFOX || '/usr/bin/firefox-esr';
const MINIBROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const WEBKIT_DRIVER = process.env.WEBKIT_DRIVER || 'WebKitWebDriver';

// A page driven by puppeteer.
class PuppeteerPage {
  constructor(page) {
    this.page = page;
    this.errors = [];
    page.on('pageerror', (error) => this.errors.push(String(error)));
  }

  goto(url) { return this.page.goto(url, {waitUntil: 'load'}); }
  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  click(selector) { return this.page.click(selector); }
  async clickNth(selector, n) { await (await this.page.$$(selector))[n].click(); }
  async setFile(selector, file) { await (await this.page.$(selector)).uploadFile(file); }

  // Types into the field, replacing its text first when asked; Enter after it when asked.
  async type(selector, text, {replace = false, enter = false} = {}) {
    await this.page.$eval(selector, (e, replace) => {
      e.focus();
      if (replace) e.select();
    }, replace);
    if (text) await this.page.keyboard.type(text);
    else if (replace) await this.page.keyboard.press('Backspace');
    if (enter) await this.page.keyboard.press('Enter');
  }

  // Holds the pointer on the element's top left corner (plus `at`) and moves it by dx, dy.
  async drag(selector, [dx, dy], at = [40, 10]) {
    const [x, y] = await this.page.$eval(selector, (e, at) => {
      const r = e.getBoundingClientRect();
      return [r.left + at[0], r.top + at[1]];
    }, at);
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
    await this.page.mouse.move(x + dx, y + dy, {steps: 5});
    await this.page.mouse.up();
  }

  // Presses `key` with the modifiers ('Ctrl', 'Shift', 'Alt') held.
  async chord(modifiers, key) {
    const names = modifiers.map((k) => (k === 'Ctrl' ? 'Control' : k));
    for (const k of names) await this.page.keyboard.down(k);
    await this.page.keyboard.press(key);
    for (const k of names.reverse()) await this.page.keyboard.up(k);
  }

  screenshot(file) { return this.page.screenshot({path: file}); }
  close() { return this.page.close(); }
}

// The same actions over WebDriver (selenium-webdriver): the session's one window is the page.
class WebDriverPage {
  constructor(driver) {
    this.driver = driver;
    this.errors = [];
    const {By, Key, Origin} = require('selenium-webdriver');
    Object.assign(this, {By, Key, Origin});
  }

  async goto(url) {
    await this.driver.get(url);
    // Errors are collected by the page from here on.
    await this.driver.executeScript(`window.__errors = [];
      window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
      window.addEventListener('unhandledrejection', (e) => window.__errors.push(String(e.reason)));`);
  }

  async evaluate(fn, ...args) {
    const result = await this.driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      const args = Array.from(arguments).slice(0, -1);
      Promise.resolve().then(() => (${fn})(...args)).then((v) => done({v: v === undefined ? null : v}),
        (e) => done({e: String(e && e.stack || e)}));`, ...args);
    if (result.e) throw new Error(result.e);
    this.errors = (await this.driver.executeScript('return window.__errors || []')).slice();
    return result.v;
  }

  find(selector) { return this.driver.findElement(this.By.css(selector)); }
  async click(selector) { await (await this.find(selector)).click(); }
  async clickNth(selector, n) { await (await this.driver.findElements(this.By.css(selector)))[n].click(); }
  async setFile(selector, file) { await (await this.find(selector)).sendKeys(file); }

  async type(selector, text, {replace = false, enter = false} = {}) {
    const field = await this.find(selector);
    await this.driver.executeScript('arguments[0].focus(); if (arguments[1]) arguments[0].select();', field, replace);
    const keys = (text || (replace ? this.Key.BACK_SPACE : '')) + (enter ? this.Key.ENTER : '');
    if (keys) await field.sendKeys(keys);
  }

  async drag(selector, [dx, dy], at = [40, 10]) {
    const element = await this.find(selector);
    const rect = await element.getRect();
    // Offsets from the element's centre.
    const x = Math.round(at[0] - rect.width / 2), y = Math.round(at[1] - rect.height / 2);
    await this.driver.actions().move({origin: element, x, y}).press()
      .move({origin: this.Origin.POINTER, x: dx, y: dy, duration: 200}).release().perform();
  }

  async chord(modifiers, key) {
    const names = modifiers.map((k) => ({Ctrl: this.Key.CONTROL, Shift: this.Key.SHIFT, Alt: this.Key.ALT})[k]);
    let actions = this.driver.actions();
    for (const k of names) actions = actions.keyDown(k);
    actions = actions.sendKeys(key);
    for (const k of names.reverse()) actions = actions.keyUp(k);
    await actions.perform();
  }

  async screenshot(file) { fs.writeFileSync(file, await this.driver.takeScreenshot(), 'base64'); }
  close() { return Promise.resolve(); }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const {port} = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A virtual display for a browser that needs one: its name (":N").
function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                     {stdio: ['ignore', 'ignore', 'ignore', 'pipe']});
  return new Promise((resolve, reject) => {
    let text = '';
    xvfb.on('error', (error) => reject(new Error(`Xvfb could not start (scripts/setup installs xvfb): ${error.message}`)));
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve({display: `:${text.trim()}`, stop: () => xvfb.kill()});
    });
  });
}

async function launchWebKit() {
  const {Builder} = require('selenium-webdriver');
  const display = await startDisplay();
  const port = await freePort();
  const driverProcess = spawn(WEBKIT_DRIVER, [`--port=${port}`], {stdio: 'ignore', env: {...process.env, DISPLAY: display.display}});
  const stop = () => {
    driverProcess.kill();
    display.stop();
  };
  try {
    await new Promise((resolve, reject) => {
      driverProcess.on('error', (error) => reject(new Error(`${WEBKIT_DRIVER} could not start (scripts/setup installs webkit2gtk-driver): ${error.message}`)));
      const poll = (n) => {
        const socket = net.connect(port, '127.0.0.1', () => { socket.end(); resolve(); });
        socket.on('error', () => (n > 100 ? reject(new Error(`${WEBKIT_DRIVER} did not listen`)) : setTimeout(() => poll(n + 1), 50)));
      };
      poll(0);
    });
    const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: MINIBROWSER, args: ['--automation']},
    }).build();
    await driver.manage().setTimeouts({script: 300000});
    await driver.manage().window().setRect({width: 1100, height: 900}).catch(() => {});
    return {
      name: 'webkit',
      async open(url) {
        const page = new WebDriverPage(driver);
        await page.goto(url);
        return page;
      },
      async close() {
        try {
          await driver.quit();
        } finally {
          stop();
        }
      },
    };
  } catch (error) {
    stop();
    throw error;
  }
}

// Chromium, Firefox or WebKit, with open(url) giving a page of the actions above.
async function launchEngine(name) {
  if (name === 'webkit') return launchWebKit();
  const browser = name === 'firefox'
    ? await puppeteer.launch({browser: 'firefox', executablePath: FIREFOX, headless: true})
    : await h.launch();
  return {
    name,
    async open(url) {
      const page = await browser.newPage();
      await page.setViewport({width: 1100, height: 900});
      const driven = new PuppeteerPage(page);
      await driven.goto(url);
      return driven;
    },
    close: () => browser.close(),
  };
}

module.exports = {launchEngine, PuppeteerPage};
