// The folder both tools work in. With the File System Access API the user opens one folder;
// the editor reads and writes input.dat there and the converter writes its outputs there.
// Without it (or before a folder is opened) outputs are downloaded.
//
// window.tarsel.folder is the opened directory handle (or null); window.tarsel.useFolder(handle)
// makes a handle the folder (the tests pass the origin-private folder) and raises the
// 'tarsel-folder' event on document with the handle as its detail. The editor starts over in
// the folder first (window.tarsel.startEditorIn); when it does not (a box of it is open, or its
// changes are kept), the folder stays as it was, so that both tools work in one folder.
'use strict';
(() => {
  const tarsel = window.tarsel = window.tarsel || {};
  tarsel.folder = null;
  tarsel.canOpenFolder = typeof window.showDirectoryPicker === 'function';

  tarsel.useFolder = async (handle) => {
    if (handle && tarsel.startEditorIn && !(await tarsel.startEditorIn(handle))) return false;
    tarsel.folder = handle;
    document.getElementById('folder-name').textContent = handle ? handle.name || 'opened folder' : 'No folder opened';
    document.dispatchEvent(new CustomEvent('tarsel-folder', {detail: handle}));
    return true;
  };

  // Hands a file to the user when there is no folder to put it in.
  tarsel.download = (name, data) => {
    const url = URL.createObjectURL(new Blob([data], {type: 'application/octet-stream'}));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  };

  document.addEventListener('DOMContentLoaded', () => {
    const button = document.getElementById('open-folder');
    if (!tarsel.canOpenFolder) {
      button.hidden = true;
      document.getElementById('folder-note').hidden = false;
      return;
    }
    // While a box of the editor waits for its answer no other folder is opened.
    document.addEventListener('pakmor-modal', (e) => {
      button.disabled = e.detail;
      button.title = e.detail ? 'Answer the editor\'s box first' : '';
    });
    button.addEventListener('click', async () => {
      try {
        tarsel.useFolder(await window.showDirectoryPicker({mode: 'readwrite'}));
      } catch (error) {
        if (error.name !== 'AbortError') throw error;  // the user closed the picker
      }
    });
  });
})();
