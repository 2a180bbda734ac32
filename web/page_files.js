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

  // One output: written into the folder (or gathered for a download) in the order asked.
  class Output {
    constructor(name, folder) {
      this.name = name;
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
        post({kind: 'creating', name: this.name});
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
          post({kind: 'saved', name: this.name});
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
        const stream = FS.getStream(fd);
        if (!stream || stream.node.parent !== FS.lookupPath(work).node) return 0;
        const target = new TextDecoder().decode(new Uint8Array(memory.buffer).slice(bytes, bytes + length));
        const out = new Output(target.slice(target.lastIndexOf('/') + 1), folder);
        try {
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

  return {start};
})();
