// Runs the test program with the page's arguments and reports its lines and exit status.
'use strict';
self.onmessage = ({data: args}) => {
  self.Module = {
    arguments: args,
    print: (line) => postMessage({line}),
    printErr: (line) => postMessage({line}),
    onExit: (status) => postMessage({status}),
    onAbort: (what) => postMessage({line: 'aborted: ' + what, status: 134}),
  };
  importScripts('editor_wasm_tests.js');
};
