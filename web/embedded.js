// The page as one file: its WebAssembly modules and the converter's worker script are held in
// elements of the page itself, read when first needed.
'use strict';
(() => {
  const tarsel = window.tarsel = window.tarsel || {};
  const held = (id) => document.getElementById(id).textContent;
  const bytes = (id) => {
    const binary = atob(held(id));
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) out[i] = binary.charCodeAt(i);
    return out;
  };
  let converterWasm = null;
  tarsel.embedded = {
    editorWasm: () => bytes('tarsel-editor-wasm'),
    converterWasm: () => (converterWasm = converterWasm || bytes('tarsel-converter-wasm')),
    converterWorker: () => held('tarsel-converter-worker'),
  };
})();
