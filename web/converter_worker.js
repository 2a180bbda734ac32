// Runs one conversion of the matrix converter, then ends: the page starts a fresh worker for
// each run, and cancelling is terminating it (an output under way is then not in place: the
// page removes the empty files this run created).
//
// Messages from the page: {args, file, folder, threads, wasm}: the program's arguments after
// its name (the input as a bare name, the output as typed), the chosen File, the opened
// folder's handle or null, whether the program may run on threads (the page has shared
// memory), and the one-thread program's WebAssembly when the page carries it itself (and for
// tests memoryLimitMB, below).
// Messages to the page: {kind: 'line', text} for each line the program prints,
// {kind: 'progress', bytes, total, records}, {kind: 'creating', name} before a file that
// was not in the folder is made there, {kind: 'saved', name} for each file put in place in
// the folder, {kind: 'download', name, data} (a Blob) for each file when there is no folder,
// {kind: 'timing', startMs, convertMs, finishMs} (loading the program, its run with the
// outputs written, what is left after it) and last {kind: 'done', status}. Names are paths
// from the opened folder. {kind: 'unreadable'} alone asks for the input again, as a copy of its
// bytes (copy: {name, bytes, lastModified} in place of file), when the worker cannot read the
// file the page has.
'use strict';

const WORK = '/run';
const INPUT_MOUNT = '/input';
const POLL_MS = 100;

function post(message, transfer) { self.postMessage(message, transfer || []); }

// The program on threads, or on the worker's one thread; the page that carries its files
// itself has put them in this worker's script already.
function load(threads) {
  if (typeof createZorbel !== 'function') importScripts(threads ? 'zorbel.js' : 'zorbel_one_thread.js');
  if (typeof PageFiles === 'undefined') importScripts('page_files.js');
}

// On one thread the outputs are held by the runtime's in-memory files until the run ends. Those
// grow by an eighth past 1 MB, copying the whole file each time (a quadratic cost on a large
// output); doubled instead, an output is copied about once.
function growFilesByDoubling(FS) {
  const MEMFS = FS.filesystems.MEMFS;
  MEMFS.expandFileStorage = (node, wanted) => {
    const capacity = node.contents ? node.contents.length : 0;
    if (capacity >= wanted) return;
    const old = node.contents;
    node.contents = new Uint8Array(Math.max(wanted, capacity * 2, 256));
    if (node.usedBytes > 0) node.contents.set(old.subarray(0, node.usedBytes), 0);
  };
}

// The module's memory: 64 MB at first, growing to what the browser allows; a test may pass a
// lower ceiling (memoryLimitMB) to meet exhaustion with a small file.
function moduleMemory(limitMB, shared) {
  const page = 65536;
  const maximum = Math.floor((limitMB ? limitMB * 1048576 : 4294901760) / page);
  return new WebAssembly.Memory({initial: Math.min(1024, maximum), maximum, shared});
}

// Whether this worker may read the chosen file itself: WebKit gives the worker of a page opened
// from the disk no reading of any file or Blob; the page reads it.
function readable(file) {
  try {
    new FileReaderSync().readAsArrayBuffer(file.slice(0, 1));
    return true;
  } catch (error) {
    return false;
  }
}

async function run({args, file, copy, folder, threads, wasm, memoryLimitMB}) {
  if (file && !readable(file)) {
    post({kind: 'unreadable'});
    return;
  }
  // The input as the file layer knows it: a File, or the page's copy of its bytes.
  const input = file || (copy && {name: copy.name, size: copy.bytes.byteLength, lastModified: copy.lastModified});
  load(threads);
  let Module;
  let dropUnfinished = async () => {};
  const memory = threads || memoryLimitMB ? moduleMemory(memoryLimitMB, threads) : undefined;
  let timer = 0;
  const loading = performance.now();
  let started = 0;
  let ready = null;
  const finished = new Promise((resolve) => {
    // A failure that escapes one of the program's threads (in the browser, an allocation that
    // finds no memory left there) ends the run like an abort.
    self.addEventListener('error', (event) => {
      event.preventDefault();
      resolve({status: 1, abort: 'memory: ' + (event.message || event.error)});
    });
    const options = {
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
    };
    if (threads) options.mainScriptUrlOrBlob = new URL('zorbel.js', self.location.href).href;
    if (wasm) options.wasmBinary = wasm;
    ready = createZorbel(options).then(async (m) => {
      try {
        Module = m;
        const FS = m.FS;
        FS.mkdir(INPUT_MOUNT);
        if (file) FS.mount(m.WORKERFS || FS.filesystems.WORKERFS, {files: [file]}, INPUT_MOUNT);
        else if (copy) FS.writeFile(`${INPUT_MOUNT}/${copy.name}`, new Uint8Array(copy.bytes));
        FS.mkdir(WORK);
        FS.chdir(WORK);
        await PageFiles.prepare({FS, folder, file: input, work: WORK, inputMount: INPUT_MOUNT, output: args[2]});
        if (threads) {
          dropUnfinished = PageFiles.start({module: m, memory, file, folder, work: WORK, post});
          const bytesAt = m._zorbel_bytes_read_counter() / 8;
          const recordsAt = m._zorbel_records_counter() / 8;
          const total = file ? file.size : -1;
          timer = setInterval(() => {
            const counters = new BigUint64Array(m.HEAPU8.buffer);
            post({kind: 'progress', bytes: Number(Atomics.load(counters, bytesAt)), total,
               records: Number(Atomics.load(counters, recordsAt))});
          }, POLL_MS);
        } else {
          growFilesByDoubling(FS);
          if (input) post({kind: 'progress', bytes: 0, total: input.size, records: 0});
        }
        started = performance.now();
        m.callMain(args);
      } catch (error) {
        resolve({status: 1, abort: String(error)});
      }
    }, (error) => resolve({status: 1, abort: String(error)}));
  });
  const result = await finished;
  await ready;
  const converted = performance.now();
  clearInterval(timer);
  if (result.abort) {
    post({kind: 'line', text: /memory/i.test(result.abort)
      ? 'The conversion stopped: the browser has no more memory to give it; the file is too large to convert in the page.'
      : 'The conversion stopped: ' + result.abort});
  }
  let status = result.abort ? 1 : result.status;
  if (threads) {
    // A complete run has put every output in place; any other leaves none.
    await dropUnfinished();
  } else if (!result.abort && !(await PageFiles.putInPlace({FS: Module.FS, folder, work: WORK, post, heap: Module.HEAPU8.buffer}))) {
    post({kind: 'line', text: 'The conversion could not put its output in place.'});
    status = 1;
  }
  post({kind: 'timing', startMs: started - loading, convertMs: converted - started, finishMs: performance.now() - converted});
  post({kind: 'done', status});
}

self.onmessage = (event) => {
  run(event.data).catch((error) => {
    post({kind: 'line', text: 'The conversion could not be run: ' + error});
    post({kind: 'done', status: 1});
  });
};
