// Runs one conversion of the matrix converter, then ends: the page starts a fresh worker for
// each run, and cancelling is terminating it (an output under way is then not in place: the
// page removes the empty files this run created).
//
// Messages from the page: {args, file, folder}: the program's arguments after its name (the
// input and output as bare names), the chosen File, and the opened folder's handle or null
// (and for tests memoryLimitMB, below).
// Messages to the page: {kind: 'line', text} for each line the program prints,
// {kind: 'progress', bytes, total, records}, {kind: 'creating', name} before a file that
// was not in the folder is made there, {kind: 'saved', name} for each file put in place in
// the folder, {kind: 'download', name, data} (a Blob) for each file when there is no folder,
// {kind: 'timing', startMs, convertMs, finishMs} (loading the program, its run with the
// outputs written, what is left after it) and last {kind: 'done', status}.
'use strict';
importScripts('zorbel.js', 'page_files.js');

const WORK = '/run';
const INPUT_MOUNT = '/input';
const POLL_MS = 100;

function post(message, transfer) { self.postMessage(message, transfer || []); }

// The module's memory: 64 MB at first, growing to what the browser allows; a test may pass a
// lower ceiling (memoryLimitMB) to meet exhaustion with a small file.
function moduleMemory(limitMB) {
  const page = 65536;
  const maximum = Math.floor((limitMB ? limitMB * 1048576 : 4294901760) / page);
  return new WebAssembly.Memory({initial: Math.min(1024, maximum), maximum, shared: true});
}

async function run({args, file, folder, memoryLimitMB}) {
  let Module;
  let dropUnfinished = async () => {};
  const memory = moduleMemory(memoryLimitMB);
  let timer = 0;
  const loading = performance.now();
  let started = 0;
  const finished = new Promise((resolve) => {
    // A failure that escapes one of the program's threads (in the browser, an allocation that
    // finds no memory left there) ends the run like an abort.
    self.addEventListener('error', (event) => {
      event.preventDefault();
      resolve({status: 1, abort: 'memory: ' + (event.message || event.error)});
    });
    createZorbel({
      mainScriptUrlOrBlob: new URL('zorbel.js', self.location.href).href,
      wasmMemory: memory,
      print: (text) => post({kind: 'line', text}),
      printErr: (text) => post({kind: 'line', text}),
      onExit: (status) => resolve({status}),
      conversionExit: (status) => {
        // A last line without its line end is still held by the console streams.
        for (const fd of [1, 2]) {
          const stream = Module.FS.getStream(fd);
          if (stream && stream.tty) stream.tty.ops.flush(stream.tty);
        }
        resolve({status});
      },
      onAbort: (what) => resolve({status: 1, abort: String(what)}),
    }).then((m) => {
      Module = m;
      const FS = m.FS;
      FS.mkdir(INPUT_MOUNT);
      if (file) {
        FS.mount(m.WORKERFS || FS.filesystems.WORKERFS, {files: [file]}, INPUT_MOUNT);
      }
      FS.mkdir(WORK);
      if (file) FS.symlink(INPUT_MOUNT + '/' + file.name, WORK + '/' + file.name);
      FS.chdir(WORK);
      dropUnfinished = PageFiles.start({module: m, memory, file, folder, work: WORK, post});
      const bytesAt = m._zorbel_bytes_read_counter() / 8;
      const recordsAt = m._zorbel_records_counter() / 8;
      const total = file ? file.size : -1;
      timer = setInterval(() => {
        const counters = new BigUint64Array(m.HEAPU8.buffer);
        post({kind: 'progress', bytes: Number(Atomics.load(counters, bytesAt)), total,
              records: Number(Atomics.load(counters, recordsAt))});
      }, POLL_MS);
      started = performance.now();
      m.callMain(args);
    }, (error) => resolve({status: 1, abort: String(error)}));
  });
  const result = await finished;
  const converted = performance.now();
  clearInterval(timer);
  if (result.abort) {
    post({kind: 'line', text: /memory/i.test(result.abort)
      ? 'The conversion stopped: the browser has no more memory to give it; the file is too large to convert in the page.'
      : 'The conversion stopped: ' + result.abort});
  }
  // A complete run has put every output in place; any other leaves none.
  await dropUnfinished();
  post({kind: 'timing', startMs: started - loading, convertMs: converted - started, finishMs: performance.now() - converted});
  post({kind: 'done', status: result.abort ? 1 : result.status});
}

self.onmessage = (event) => {
  run(event.data).catch((error) => {
    post({kind: 'line', text: 'The conversion could not be run: ' + error});
    post({kind: 'done', status: 1});
  });
};
