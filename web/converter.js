// The converter's panel: builds the program's arguments from the form, runs them in a fresh
// worker, shows progress and the program's lines, and cancels by ending the worker.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  let worker = null;
  let created = new Set();  // files the running worker made in the folder and has not put in place
  let runFolder = null;     // the folder of the running conversion
  let fresh = [];           // the run's outputs that were not in that folder when it started
  let lastTiming = null;  // how long the last run converted and wrote, for the benchmark

  function setRunning(running) {
    $('zorbel-run').disabled = running;
    $('zorbel-cancel').disabled = !running;
  }

  function print(text) {
    $('zorbel-console').textContent += text + '\n';
    $('zorbel-console').scrollTop = $('zorbel-console').scrollHeight;
  }

  function formatMB(bytes) { return (bytes / 1e6).toFixed(1) + ' MB'; }

  function showProgress({bytes, total, records}) {
    const bar = $('zorbel-progress');
    const reading = total < 0 || bytes < total;
    if (reading && total > 0) {
      bar.max = total;
      bar.value = bytes;
    } else if (total >= 0) {
      bar.removeAttribute('value');  // the file is read: the sort runs for an unknown time
    }
    $('zorbel-status').textContent = (total >= 0 ? `read ${formatMB(bytes)} of ${formatMB(total)}` : `read ${formatMB(bytes)}`) +
      `, ${records} records` + (reading ? '' : '; sorting and writing');
  }

  // The program's arguments after its name, as a person would type them.
  function argumentsFromForm(input) {
    const type = $('zorbel-type').value;
    const args = [type, input ? input.name : '', $('zorbel-output').value];
    if (type === '5') {
      args.push($('zorbel-base').value);
      if ($('zorbel-suppress').checked) {
        args.push('1');
        if ($('zorbel-hectares').checked) args.push('1');
      }
    }
    return args;
  }

  function finish(status) {
    // The worker is done; ending it also ends any thread of the program still waiting.
    if (worker) worker.terminate();
    worker = null;
    setRunning(false);
    const bar = $('zorbel-progress');
    bar.max = 1;
    bar.value = status === 0 ? 1 : 0;
    $('zorbel-status').textContent = status === 0 ? 'Done.' : 'Failed.';
    document.dispatchEvent(new CustomEvent('zorbel-done', {detail: {status, timing: lastTiming}}));
  }

  // The program's threads share memory, which browsers give only to isolated pages (and some
  // not even there); elsewhere it runs on the worker's one thread.
  const threads = window.crossOriginIsolated === true && typeof SharedArrayBuffer === 'function';

  // The worker: the page's own file, or, in the page that carries every file itself, one
  // made from the script it holds.
  function newWorker() {
    const embedded = window.tarsel.embedded;
    if (!embedded) return new Worker('converter_worker.js');
    const url = URL.createObjectURL(new Blob([embedded.converterWorker()], {type: 'text/javascript'}));
    try {
      return new Worker(url);
    } finally {
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }
  }

  // Firefox now and then never finishes starting the program's threads when the machine is
  // busy: a worker that has said nothing for a while has not begun the run (nothing is read or
  // written before its first word), so it is ended and another started in its place (a test
  // may shorten the wait: window.tarsel.converterSilentStartMs).
  const SILENT_START_MS = 10000;
  const START_ATTEMPTS = 3;

  function launch(input, message, attempt) {
    let heard = false;
    worker = newWorker();
    worker.onmessage = ({data}) => {
      heard = true;
      if (data.kind === 'line') print(data.text);
      else if (data.kind === 'progress') showProgress(data);
      else if (data.kind === 'creating') created.add(data.name);
      else if (data.kind === 'saved') {
        created.delete(data.name);
        print(`(written ${data.name} in the folder)`);
      }
      else if (data.kind === 'download') {
        window.tarsel.download(data.name, data.data);
        print(`(downloaded ${data.name})`);
      }
      else if (data.kind === 'timing') lastTiming = data;
      else if (data.kind === 'unreadable') {
        input.arrayBuffer().then((bytes) => {
          if (worker) worker.postMessage({...message, file: null, copy: {name: input.name, bytes, lastModified: input.lastModified}}, [bytes]);
        }, () => {
          print(`cannot read input matrix file ${input.name}`);
          finish(1);
        });
      }
      else if (data.kind === 'done') finish(data.status);
    };
    worker.onerror = (error) => {
      print('The converter could not be started: ' + (error.message || error));
      worker.terminate();
      finish(1);
    };
    worker.postMessage(message);
    const launched = worker;
    setTimeout(() => {
      if (heard || worker !== launched) return;
      launched.terminate();
      if (attempt + 1 < START_ATTEMPTS) {
        launch(input, message, attempt + 1);
      } else {
        print('The converter could not be started.');
        finish(1);
      }
    }, window.tarsel.converterSilentStartMs || SILENT_START_MS);
  }

  // The files a run may make in the folder, as paths from it: its output and, for type 5, the
  // species name file beside it; a name that leads out of the folder makes none there.
  function outputPaths(args) {
    const output = args[2];
    const slash = output.lastIndexOf('/');
    const names = args[0] === '5' ? [output, output.slice(0, slash + 1) + 'spname_' + output.slice(slash + 1)] : [output];
    const paths = [];
    for (const name of names) {
      const parts = [];
      let outside = false;
      for (const part of name.split('/')) {
        if (part === '..') outside = outside || parts.pop() === undefined;
        else if (part !== '' && part !== '.') parts.push(part);
      }
      if (!outside && parts.length) paths.push(parts.join('/'));
    }
    return paths;
  }

  // Whether anything stands at path in the folder; only a clear "not found" counts as no.
  async function standsIn(folder, path) {
    const parts = path.split('/');
    const name = parts.pop();
    try {
      let dir = folder;
      for (const part of parts) dir = await dir.getDirectoryHandle(part);
      await dir.getFileHandle(name);
      return true;
    } catch (error) {
      return error.name !== 'NotFoundError';
    }
  }

  async function start(event) {
    event.preventDefault();
    if (worker || $('zorbel-run').disabled) return;
    const input = $('zorbel-input').files[0] || null;
    if (!input) {
      $('zorbel-status').textContent = 'Choose an input file first.';
      return;
    }
    const args = argumentsFromForm(input);
    $('zorbel-console').textContent = '';
    print('zorbel ' + args.join(' '));
    setRunning(true);
    $('zorbel-status').textContent = 'Starting...';
    lastTiming = null;
    created = new Set();
    runFolder = window.tarsel.folder;
    // A cancel ends the worker at once, and with it any word of a file it had just made: the
    // outputs that are not in the folder now are the run's to take away again.
    fresh = [];
    if (runFolder)
      for (const path of outputPaths(args)) if (!(await standsIn(runFolder, path))) fresh.push(path);
    const embedded = window.tarsel.embedded;
    launch(input, {args, file: input, folder: runFolder, threads, wasm: embedded ? embedded.converterWasm() : undefined,
                   memoryLimitMB: window.tarsel.converterMemoryLimitMB}, 0);
  }

  // The empty files a cancelled run had made for its outputs go again (each named by its path
  // from the folder). A file stays locked for a moment after its worker has gone, so each is
  // tried a few times.
  async function removeCreated(paths, folder) {
    for (const path of paths) {
      const parts = path.split('/');
      const name = parts.pop();
      let dir = folder;
      try {
        for (const part of parts) dir = await dir.getDirectoryHandle(part);
      } catch (error) {
        continue;
      }
      for (let attempt = 0; attempt < 20; ++attempt) {
        try {
          await dir.removeEntry(name);
          break;
        } catch (error) {
          if (error.name === 'NotFoundError') break;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      }
    }
  }

  async function cancel() {
    if (!worker) return;
    worker.terminate();
    worker = null;
    $('zorbel-cancel').disabled = true;
    const made = new Set([...created, ...fresh]);
    if (made.size && runFolder) await removeCreated([...made], runFolder);
    created = new Set();
    fresh = [];
    print('Cancelled: no file was written.');
    setRunning(false);
    $('zorbel-progress').value = 0;
    $('zorbel-status').textContent = 'Cancelled.';
    document.dispatchEvent(new CustomEvent('zorbel-done', {detail: {status: null}}));
  }

  function syncType5() {
    const type5 = $('zorbel-type').value === '5';
    $('zorbel-type5').disabled = !type5;
    $('zorbel-hectares').disabled = !type5 || !$('zorbel-suppress').checked;
    if ($('zorbel-hectares').disabled) $('zorbel-hectares').checked = false;
  }

  document.addEventListener('DOMContentLoaded', () => {
    $('converter').addEventListener('submit', start);
    $('zorbel-cancel').addEventListener('click', cancel);
    $('zorbel-type').addEventListener('change', syncType5);
    $('zorbel-suppress').addEventListener('change', syncType5);
    syncType5();
    $('converter-note').hidden = threads;
  });
})();
