// The converter's panel: builds the program's arguments from the form, runs them in a fresh
// worker, shows progress and the program's lines, and cancels by ending the worker.
'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  let worker = null;
  let created = new Set();  // files the running worker made in the folder and has not put in place
  let runFolder = null;     // the folder of the running conversion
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

  function start(event) {
    event.preventDefault();
    if (worker) return;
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
    if (created.size && runFolder) await removeCreated([...created], runFolder);
    created = new Set();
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
