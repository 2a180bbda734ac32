// The converter's files as the worker's own thread moves them (see page_files.cpp): the
// chosen input read ahead in large slices, and each output written into the opened folder
// while the conversion goes on, through a writable stream that replaces the file only when
// closed, so that an output appears whole or not at all. Without a folder an output is
// gathered and handed over as one download at the end.
'use strict';

const PageFiles = (() => {
  const ASKED = 1;
  const ANSWERED = 2;
  const OPEN_INPUT = 1, READ = 2, CREATE_OUTPUT = 3, WRITE = 4, COMMIT = 5, DISCARD = 6;
  const SLICE = 4 << 20;          // bytes of the input read at once
  const SLICES_AHEAD = 4;         // read before they are asked for
  const WRITE_BACKLOG = 64 << 20; // bytes handed to the folder and not yet written
  const STAGE = 8 << 20;          // the folder writes a few large pieces much faster than many

  // Serves the requests of one channel, one at a time, for as long as the worker lives.
  async function serveChannel(memory, base, serve) {
    const at = base >> 2;
    for (;;) {
      const state = Atomics.load(new Int32Array(memory.buffer), at);
      if (state !== ASKED) {
        const wait = Atomics.waitAsync(new Int32Array(memory.buffer), at, state);
        if (wait.async) await wait.value;
        continue;
      }
      const i32 = new Int32Array(memory.buffer);
      const f64 = new Float64Array(memory.buffer);
      const request = {op: i32[at + 1], file: i32[at + 2], bytes: i32[at + 3] >>> 0,
                       length: f64[(base + 16) >> 3], offset: f64[(base + 24) >> 3]};
      let answer;
      try {
        answer = await serve(request);
      } catch (error) {
        answer = -1;
      }
      new Float64Array(memory.buffer)[(base + 32) >> 3] = answer;
      Atomics.store(new Int32Array(memory.buffer), at, ANSWERED);
      Atomics.notify(new Int32Array(memory.buffer), at);
    }
  }

  // The input in order, a few slices ahead of the program.
  class Input {
    constructor(file) {
      this.file = file;
      this.next = 0;       // where the next slice to ask for starts
      this.slices = [];    // asked for, in order
      this.current = null; // {start, bytes}: the slice being handed out
      this.position = 0;
    }

    askAhead() {
      while (this.slices.length < SLICES_AHEAD && this.next < this.file.size) {
        const end = Math.min(this.file.size, this.next + SLICE);
        const slice = {start: this.next, bytes: this.file.slice(this.next, end).arrayBuffer(), ready: false};
        const settled = () => { slice.ready = true; };
        slice.bytes.then(settled, settled);
        this.slices.push(slice);
        this.next = end;
      }
    }

    // Up to n bytes into memory at `to`; the count, 0 at the end.
    async read(memory, to, n) {
      let done = 0;
      while (done < n) {
        if (!this.current || this.position >= this.current.start + this.current.bytes.length) {
          this.askAhead();
          if (this.slices.length === 0) break;
          // What has come already fills this request; the rest waits for the next one.
          if (done > 0 && !this.slices[0].ready) break;
          const slice = this.slices.shift();
          this.current = {start: slice.start, bytes: new Uint8Array(await slice.bytes)};
          this.askAhead();
        }
        const from = this.position - this.current.start;
        const m = Math.min(n - done, this.current.bytes.length - from);
        new Uint8Array(memory.buffer).set(this.current.bytes.subarray(from, from + m), to + done);
        this.position += m;
        done += m;
      }
      return done;
    }
  }

  // The folder `path` names inside the opened folder ('' for itself, parts split by "/"), or
  // null when there is none such.
  async function subfolder(folder, path) {
    let dir = folder;
    for (const part of path.split('/').filter(Boolean)) {
      try {
        dir = await dir.getDirectoryHandle(part);
      } catch (error) {
        return null;
      }
    }
    return dir;
  }

  // One output: written into its folder (or gathered for a download) in the order asked;
  // `path` is its name from the opened folder, as the page shows it.
  class Output {
    constructor(name, folder, path = name) {
      this.name = name;
      this.path = path;
      this.folder = folder;
      this.writable = null;
      this.created = false;  // the folder had no such file: it goes again if the run fails
      this.cursor = 0;       // where the stream writes next
      this.end = 0;          // after the last bytes written without an offset
      this.written = Promise.resolve();
      this.failed = false;
      this.pieces = [];      // for a download: {at, data}
      this.stage = null;     // adjacent pieces gathered into one write: see write()
      this.finished = false;
    }

    async open(post) {
      if (!this.folder) return;
      try {
        await this.folder.getFileHandle(this.name);
      } catch (error) {
        if (error.name !== 'NotFoundError') throw error;
        this.created = true;
        post({kind: 'creating', name: this.path});
      }
      try {
        const handle = await this.folder.getFileHandle(this.name, {create: true});
        this.writable = await handle.createWritable();
      } catch (error) {
        await this.removeIfCreated();
        throw error;
      }
    }

    // Copies the bytes (a view on the program's memory) and queues them; the promise
    // settles when they are written. Pieces that follow one another in the file (after the
    // last, or right before the first when written backwards) are gathered in one stage.
    write(bytes, offset) {
      const at = offset >= 0 ? offset : this.end;
      if (offset < 0) this.end += bytes.length;
      if (!this.folder) {
        this.pieces.push({at, data: bytes.slice()});
        return Promise.resolve();
      }
      let stage = this.stage;
      const n = bytes.length;
      if (stage && at === stage.at + (stage.end - stage.start) && stage.end + n <= STAGE) {
        stage.data.set(bytes, stage.end);
        stage.end += n;
      } else if (stage && at + n === stage.at && stage.start >= n) {
        stage.start -= n;
        stage.at -= n;
        stage.data.set(bytes, stage.start);
      } else {
        this.flushStage();
        if (n >= STAGE / 2) return this.issue(bytes.slice(), at);
        // Written backwards, the next piece comes before this one: room is left before it.
        const start = offset >= 0 ? STAGE - n : 0;
        stage = this.stage = {data: new Uint8Array(STAGE), start, end: start + n, at};
        stage.data.set(bytes, start);
        stage.done = new Promise((resolve) => { stage.resolve = resolve; });
      }
      return stage.done;
    }

    // Hands the stage to the stream.
    flushStage() {
      const stage = this.stage;
      if (!stage) return;
      this.stage = null;
      this.issue(stage.data.subarray(stage.start, stage.end), stage.at).then(stage.resolve);
    }

    issue(data, at) {
      const sequential = at === this.cursor;
      this.cursor = at + data.length;
      this.written = this.written.then(() => {
        if (this.failed) return undefined;
        return this.writable.write(sequential ? data : {type: 'write', position: at, data});
      }).catch(() => { this.failed = true; });
      return this.written;
    }

    // The whole file in place; false when it could not be.
    async commit(post) {
      this.finished = true;
      if (!this.folder) {
        post({kind: 'download', name: this.name, data: this.download()});
        return true;
      }
      this.flushStage();
      await this.written;
      if (!this.failed) {
        try {
          await this.writable.close();
          post({kind: 'saved', name: this.path});
          return true;
        } catch (error) {
          this.failed = true;
        }
      }
      await this.drop();
      return false;
    }

    // The file as it was before the run.
    async drop() {
      this.finished = true;
      if (!this.folder) return;
      if (this.stage) {
        this.stage.resolve();
        this.stage = null;
      }
      await this.written;
      try {
        await this.writable.abort();
      } catch (error) {
        // already closed or failed: nothing of it is in place
      }
      await this.removeIfCreated();
    }

    async removeIfCreated() {
      if (!this.created) return;
      this.created = false;
      try {
        await this.folder.removeEntry(this.name);
      } catch (error) {
        // the page removes what is left once the worker is gone
      }
    }

    // The pieces in file order as one Blob; pieces written out of order or over each other
    // are laid into one array as a file would hold them.
    download() {
      const pieces = this.pieces;
      this.pieces = [];
      const sorted = [...pieces].sort((a, b) => a.at - b.at);
      let size = 0;
      let contiguous = true;
      for (const p of sorted) {
        if (p.at !== size) contiguous = false;
        size = Math.max(size, p.at + p.data.length);
      }
      if (contiguous) return new Blob(sorted.map((p) => p.data));
      const whole = new Uint8Array(size);
      for (const p of pieces) whole.set(p.data, p.at);
      return new Blob([whole]);
    }
  }

  // The path of `path` inside the folder `root` ('' for root itself), or null when outside.
  function within(root, path) {
    if (path === root) return '';
    return path.startsWith(root + '/') ? path.slice(root.length + 1) : null;
  }

  // What the runtime's folder holds before a run, for the outputs' names to lead where they
  // lead on the desktop: each folder of the opened folder that the output's name passes
  // through (a name through a folder that is not there fails as natively), and where the
  // output's name reaches the very file that was chosen as the input, that file (so that the
  // program refuses it as natively). A file is judged the input by what the browser tells of
  // it: its name, size and time of change. Files are made nowhere but in the runtime's folder.
  // The input itself is opened by its bare name from where it is mounted.
  async function prepare({FS, folder, file, work, inputMount, output}) {
    const parts = output.startsWith('/') ? [] : output.split('/');
    const stack = [{dir: folder, path: work}];
    for (let i = 0; i < parts.length && folder; ++i) {
      const part = parts[i];
      const here = stack[stack.length - 1];
      if (part === '' || part === '.') continue;
      if (part === '..') {
        if (stack.length === 1) break;  // out of the folder: nothing of it is there
        stack.pop();
        continue;
      }
      const path = `${here.path}/${part}`;
      let dir = null;
      try {
        dir = await here.dir.getDirectoryHandle(part);
      } catch (error) {
        // not a folder of it
      }
      if (dir) {
        if (!FS.analyzePath(path).exists) FS.mkdir(path);
        stack.push({dir, path});
        continue;
      }
      if (i === parts.length - 1 && file && part === file.name && !FS.analyzePath(path).exists) {
        try {
          const there = await (await here.dir.getFileHandle(part)).getFile();
          if (there.size === file.size && there.lastModified === file.lastModified) {
            FS.symlink(`${inputMount}/${file.name}`, path);
          }
        } catch (error) {
          // no such file there
        }
      }
      break;
    }
    const workNode = FS.lookupPath(work).node;
    const mayCreate = FS.mayCreate;
    FS.mayCreate = (dir, name) => (within(work, FS.getPath(dir)) === null ? 2 /* EACCES */ : mayCreate(dir, name));
    if (!file) return;
    const open = FS.open;
    let inputOpened = false;
    FS.open = (path, flags, mode, ...rest) => {
      if (!inputOpened && typeof path === 'string' && (flags & 0x43) === 0) {
        const absolute = path.startsWith('/') ? path : `${FS.cwd()}/${path}`;
        const slash = absolute.lastIndexOf('/');
        let parent = null;
        try {
          parent = FS.lookupPath(absolute.slice(0, slash) || '/').node;
        } catch (error) {
          // no such folder: not the input
        }
        if (parent === workNode && absolute.slice(slash + 1) === file.name) {
          inputOpened = true;
          return open(`${inputMount}/${file.name}`, flags, mode, ...rest);
        }
      }
      return open(path, flags, mode, ...rest);
    };
  }

  // After a run on one thread, whose outputs the runtime holds: each file it left in the
  // runtime's folder put in place in the opened folder (or downloaded), as a run on threads
  // puts its outputs.
  async function putInPlace({FS, folder, work, post, heap}) {
    const found = [];
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = `${dir}/${name}`;
        const node = FS.lookupPath(path, {follow: false}).node;
        if (FS.isDir(node.mode)) walk(path);
        else if (FS.isFile(node.mode)) found.push({path: within(work, path), node});
      }
    };
    walk(work);
    let ok = true;
    for (const {path, node} of found) {
      if (!folder) {
        // Bytes, not a Blob: a Blob made here may be unreadable to the page (WebKit, from disk).
        // They are handed over, not copied: the run is over.
        const data = node.contents ? new Uint8Array(node.contents.buffer, node.contents.byteOffset, node.usedBytes) : new Uint8Array(0);
        const own = data.buffer !== heap;  // a file's own storage, not a view on the module's memory
        post({kind: 'download', name: path.slice(path.lastIndexOf('/') + 1), data: own ? data : data.slice()}, own ? [data.buffer] : []);
        node.contents = null;
        node.usedBytes = 0;
        continue;
      }
      const slash = path.lastIndexOf('/');
      const out = new Output(path.slice(slash + 1), await subfolder(folder, path.slice(0, Math.max(slash, 0))), path);
      try {
        await out.open(post);
        // Queued, not awaited: a small piece waits in the stage until commit hands it over.
        if (node.usedBytes) out.write(node.contents.subarray(0, node.usedBytes), 0);
        if (!(await out.commit(post))) ok = false;
      } catch (error) {
        ok = false;
        await out.drop();
      }
    }
    return ok;
  }

  // Serves the program's file requests; `folder` is the opened folder or null, `work` the
  // runtime's folder in which the outputs are named.
  function start({module, memory, file, folder, work, post}) {
    const FS = module.FS;
    const outputs = new Map();  // descriptor -> Output
    let input = null;
    let backlog = [];           // {done, size} of writes not yet settled
    let backlogBytes = 0;

    const readRequest = async ({op, file: fd, bytes, length}) => {
      if (op === OPEN_INPUT) {
        const stream = FS.getStream(fd);
        if (!file || !stream || stream.node.contents !== file) return 0;
        input = new Input(file);
        input.askAhead();
        return 1;
      }
      if (op === READ) return input.read(memory, bytes, length);
      return -1;
    };

    const writeRequest = async ({op, file: fd, bytes, length, offset}) => {
      if (op === CREATE_OUTPUT) {
        // The output's folder is the one its temporary file was made in: the runtime's folder
        // or one of its subfolders, each standing for the opened folder's of that name.
        const stream = FS.getStream(fd);
        const where = stream ? within(work, FS.getPath(stream.node.parent)) : null;
        if (where === null) return -1;
        const target = new TextDecoder().decode(new Uint8Array(memory.buffer).slice(bytes, bytes + length));
        const name = target.slice(target.lastIndexOf('/') + 1);
        let out;
        try {
          out = new Output(name, folder && (await subfolder(folder, where)), where ? `${where}/${name}` : name);
          if (folder && !out.folder) return -1;
          await out.open(post);
        } catch (error) {
          return -1;
        }
        outputs.set(fd, out);
        return 1;
      }
      const out = outputs.get(fd);
      if (!out) return -1;
      if (op === WRITE) {
        if (out.failed) return 0;
        const entry = {size: length};
        entry.done = out.write(new Uint8Array(memory.buffer, bytes, length), offset).then(() => {
          backlogBytes -= entry.size;
          backlog.splice(backlog.indexOf(entry), 1);
        });
        backlog.push(entry);
        backlogBytes += entry.size;
        if (backlogBytes > WRITE_BACKLOG) {
          // What is gathered goes out too, so that the oldest pieces can settle.
          for (const o of outputs.values()) o.flushStage();
          while (backlogBytes > WRITE_BACKLOG) await backlog[0].done;
        }
        return out.failed ? 0 : 1;
      }
      outputs.delete(fd);
      if (op === COMMIT) return (await out.commit(post)) ? 1 : 0;
      if (op === DISCARD) await out.drop();
      return 1;
    };

    serveChannel(memory, module._zorbel_read_channel(), readRequest);
    serveChannel(memory, module._zorbel_write_channel(), writeRequest);

    // After a failed run: every output not put in place is dropped.
    return async function dropUnfinished() {
      for (const out of outputs.values()) if (!out.finished) await out.drop();
      outputs.clear();
    };
  }

  return {start, prepare, putInPlace};
})();
