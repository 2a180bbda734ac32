// The editor's windows in the page. The C++ program (pakmor_editor.js, WebAssembly) owns every
// control's state and rule; this script only draws what it is told, in HTML at the model's
// places (one model pixel is one CSS pixel, so the page's zoom scales it), and hands a person's
// actions back through one queue that the program pulls from. Boxes, dialogs and modal windows
// keep the program waiting on a promise: while one is open, nothing else reaches the program.
'use strict';
(() => {
  const tarsel = window.tarsel = window.tarsel || {};
  const page = globalThis.PakmorPage = {};
  const SEP = '\x1f';
  const SCRATCH = '/local';   // the program's folder until a folder or a file is opened
  const MAX_MIRRORED_FOLDERS = 5000;

  let FS = null;               // the module's file system
  let editorHost = null;       // the page's element for the editor: boxes and shades stay inside
  let desktop = null;          // where the windows are drawn
  const windows = new Map();   // name -> window record
  const layers = [];           // modal things in front, last on top: {kind, name, el}
  const queue = [];
  let waiter = null;
  const replies = [];          // resolvers of start and query answers, in order
  const mounts = new Map();    // in-memory folder path -> directory handle it stands for
  let zTop = 10;

  // ---- The queue the program pulls from ----

  function post(fields) {
    const text = fields.join(SEP);
    if (waiter) {
      const w = waiter;
      waiter = null;
      w(text);
    } else {
      queue.push(text);
    }
  }

  page.nextEvent = () => (queue.length ? Promise.resolve(queue.shift()) : new Promise((r) => { waiter = r; }));

  // A person's action on a control; refused while something modal stands in front of its window.
  function userEvent(win, control, action, number, text) {
    const top = layers[layers.length - 1];
    if (top && !(top.kind === 'window' && top.name === win)) return false;
    post(['ui', win, control, action, String(number || 0), text || '']);
    return true;
  }

  page.reply = (json) => {
    const r = replies.shift();
    if (r) r(JSON.parse(json));
  };

  function ask(kind, action, text) {
    return new Promise((resolve) => {
      replies.push(resolve);
      post([kind, '', '', action, '0', text || '']);
    });
  }

  // The tests' view of the model: every window's controls with their model places.
  page.query = (what) => ask('query', what);
  // Whether the program waits for the next action with nothing queued, and what stands in front.
  page.state = () => ({waiting: waiter !== null && queue.length === 0, layers: layers.map((l) => l.kind)});

  page.decimalSeparator = () => {
    try {
      const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find((p) => p.type === 'decimal');
      return part && part.value.length === 1 ? part.value : '.';
    } catch (e) {
      return '.';
    }
  };

  // ---- Building the controls ----

  function el(tag, cls, parent) {
    const e = document.createElement(tag);
    if (cls) e.className = cls;
    if (parent) parent.appendChild(e);
    return e;
  }

  function record(win, name) {
    const w = windows.get(win);
    return w ? w.controls.get(name) : undefined;
  }

  page.create = (win, name, kind, parent) => {
    if (kind === 'window') {
      createWindow(win);
      return;
    }
    const w = windows.get(win);
    const holder = parent ? w.controls.get(parent) : null;
    const container = holder ? holder.inner : w.client;
    const c = {win, name, kind, items: [], focus: null};
    const make = builders[kind] || builders.label;
    make(c, container, holder);
    c.root.dataset.control = name;
    c.root.classList.add('pk-control');
    c.inner = c.inner || c.root;
    w.controls.set(name, c);
  };

  function createWindow(name) {
    const root = el('div', 'pk-window', desktop);
    root.dataset.window = name;
    root.hidden = true;
    const title = el('div', 'pk-title', root);
    const caption = el('span', 'pk-caption', title);
    const close = el('button', 'pk-close', title);
    close.type = 'button';
    close.tabIndex = -1;
    close.setAttribute('aria-label', 'Close');
    close.textContent = '\u00d7';
    const client = el('div', 'pk-client', root);
    const w = {name, root, title, caption, client, controls: new Map(), tabChain: [], fixed: false, rect: [0, 0, 0, 0]};
    w.controls.set(name, {win: name, name, kind: 'window', root, inner: client});
    windows.set(name, w);
    close.addEventListener('click', () => userEvent(name, name, 'close'));
    root.addEventListener('mousedown', () => raise(w), true);
    root.addEventListener('keydown', (e) => windowKey(w, e));
    dragBy(title, root);
  }

  // A window follows the pointer that holds its title bar, a finger too: the bar takes the
  // touch for itself (touch-action in editor.css) rather than the page scrolling under it.
  function dragBy(handle, target) {
    handle.addEventListener('pointerdown', (e) => {
      if (e.target.closest('button') || e.button !== 0) return;
      e.preventDefault();
      const x0 = e.clientX - target.offsetLeft, y0 = e.clientY - target.offsetTop;
      const move = (m) => {
        if (m.pointerId !== e.pointerId) return;
        target.style.left = `${Math.max(0, m.clientX - x0)}px`;
        target.style.top = `${Math.max(0, m.clientY - y0)}px`;
      };
      const up = (m) => {
        if (m.pointerId !== e.pointerId) return;
        window.removeEventListener('pointermove', move);
        window.removeEventListener('pointerup', up);
        window.removeEventListener('pointercancel', up);
      };
      window.addEventListener('pointermove', move);
      window.addEventListener('pointerup', up);
      window.addEventListener('pointercancel', up);
    });
  }

  // The other windows belong to the main window, as on the desktop: they stay in front of it.
  function raise(w) {
    const top = layers[layers.length - 1];
    if (top && top.el !== w.root) return;  // a modal layer stays in front
    w.root.style.zIndex = String(++zTop);
    if (w.name !== 'main') return;
    for (const other of windows.values())
      if (other !== w && !other.root.hidden && !layers.some((l) => l.el === other.root)) other.root.style.zIndex = String(++zTop);
  }

  const builders = {
    button(c, parent) {
      c.root = c.focus = el('button', 'pk-button', parent);
      c.root.type = 'button';
      c.root.addEventListener('click', () => userEvent(c.win, c.name, 'click'));
    },
    edit(c, parent) {
      c.root = c.focus = el('input', 'pk-edit', parent);
      c.root.type = 'text';
      c.root.spellcheck = false;
      c.root.autocomplete = 'off';
      c.root.addEventListener('input', () => userEvent(c.win, c.name, 'text', 0, c.root.value));
    },
    checkbox(c, parent) {
      c.root = el('label', 'pk-checkbox', parent);
      c.box = c.focus = el('input', '', c.root);
      c.box.type = 'checkbox';
      c.text = el('span', 'pk-text', c.root);
      c.box.addEventListener('change', () => userEvent(c.win, c.name, 'click'));
    },
    combobox(c, parent) {
      c.root = el('div', 'pk-combo', parent);
      c.field = c.focus = el('input', 'pk-combo-field', c.root);
      c.field.type = 'text';
      c.field.spellcheck = false;
      c.field.autocomplete = 'off';
      const drop = el('button', 'pk-combo-drop', c.root);
      drop.type = 'button';
      drop.tabIndex = -1;
      drop.setAttribute('aria-label', 'Open list');
      c.list = el('div', 'pk-combo-list', c.root);
      c.list.hidden = true;
      c.field.addEventListener('input', () => userEvent(c.win, c.name, 'text', 0, c.field.value));
      drop.addEventListener('mousedown', (e) => e.preventDefault());
      drop.addEventListener('click', () => {
        if (!c.field.disabled) toggleList(c, c.list.hidden);
        c.field.focus();
      });
      c.field.addEventListener('keydown', (e) => {
        const open = !c.list.hidden;
        if ((e.altKey && (e.key === 'ArrowDown' || e.key === 'ArrowUp')) || e.key === 'F4') {
          toggleList(c, !open);
        } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          const step = e.key === 'ArrowDown' ? 1 : -1;
          const next = Math.min(c.items.length - 1, Math.max(0, (c.index < 0 ? -1 : c.index) + step));
          if (next !== c.index || c.index < 0) userEvent(c.win, c.name, 'select', next);
        } else if (open && (e.key === 'Enter' || e.key === 'Escape')) {
          toggleList(c, false);
        } else {
          return;
        }
        e.preventDefault();
        e.stopPropagation();
      });
      c.field.addEventListener('blur', () => toggleList(c, false));
    },
    radiogroup(c, parent) {
      c.root = el('div', 'pk-group pk-radiogroup', parent);
      el('div', 'pk-frame', c.root);
      c.text = el('span', 'pk-group-caption', c.root);
      c.buttons = [];
    },
    label(c, parent) {
      c.root = el('div', 'pk-label', parent);
      c.text = el('span', 'pk-text', c.root);
    },
    memo(c, parent) {
      c.root = c.focus = el('textarea', 'pk-memo', parent);
      c.root.spellcheck = false;
      c.root.addEventListener('input', () => userEvent(c.win, c.name, 'text', 0, c.root.value));
    },
    pagecontrol(c, parent) {
      c.root = el('div', 'pk-pages', parent);
      c.tabs = c.focus = el('div', 'pk-tabs', c.root);
      c.tabs.tabIndex = 0;
      c.tabs.setAttribute('role', 'tablist');
      c.inner = el('div', 'pk-sheet-area', c.root);
      c.sheets = [];
      c.active = 0;
      c.tabs.addEventListener('keydown', (e) => {
        if (e.key !== 'ArrowLeft' && e.key !== 'ArrowRight') return;
        e.preventDefault();
        const shown = c.sheets.filter((s) => !s.root.hidden || s.visible !== false);
        const step = e.key === 'ArrowRight' ? 1 : -1;
        const next = (c.active + step + c.sheets.length) % c.sheets.length;
        if (shown.length) userEvent(c.win, c.name, 'page', next);
      });
    },
    tabsheet(c, parent, holder) {
      c.root = el('div', 'pk-sheet', parent);
      c.tab = el('div', 'pk-tab', holder.tabs);
      c.tab.setAttribute('role', 'tab');
      c.page = holder;
      c.pageIndex = holder.sheets.length;
      holder.sheets.push(c);
      c.tab.addEventListener('mousedown', (e) => {
        e.preventDefault();
        holder.tabs.focus();
        userEvent(c.win, holder.name, 'page', c.pageIndex);
      });
      showSheets(holder);
    },
    groupbox(c, parent) {
      c.root = el('div', 'pk-group', parent);
      el('div', 'pk-frame', c.root);
      c.text = el('span', 'pk-group-caption', c.root);
    },
    statusbar(c, parent) {
      c.root = el('div', 'pk-status', parent);
      c.text = el('span', 'pk-status-text', c.root);
    },
    directorylist(c, parent) {
      c.root = c.focus = el('div', 'pk-dirlist', parent);
      c.root.tabIndex = 0;
      c.root.setAttribute('role', 'listbox');
      c.entries = [];
      c.highlight = -1;
      c.root.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') {
          if (c.highlight >= 0) userEvent(c.win, c.name, 'open', c.highlight);
        } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          const next = Math.min(c.entries.length - 1, Math.max(0, c.highlight + (e.key === 'ArrowDown' ? 1 : -1)));
          if (next !== c.highlight) userEvent(c.win, c.name, 'highlight', next);
        } else {
          return;
        }
        e.preventDefault();
        e.stopPropagation();
      });
    },
  };

  function toggleList(c, open) {
    if (!open) {
      c.list.hidden = true;
      return;
    }
    c.list.replaceChildren();
    c.items.forEach((item, i) => {
      const row = el('div', 'pk-combo-item', c.list);
      row.textContent = item;
      if (i === c.index) row.classList.add('pk-selected');
      row.addEventListener('mousedown', (e) => {
        e.preventDefault();
        c.list.hidden = true;
        userEvent(c.win, c.name, 'select', i);
      });
    });
    c.list.hidden = false;
  }

  function showSheets(pc) {
    pc.sheets.forEach((s, i) => {
      s.root.classList.toggle('pk-active', i === pc.active);
      s.tab.classList.toggle('pk-active', i === pc.active);
      s.tab.setAttribute('aria-selected', i === pc.active ? 'true' : 'false');
    });
    // Captions on a hidden page could not be measured: fit those of the page now shown.
    const shown = pc.sheets[pc.active];
    const w = windows.get(pc.win);
    if (shown && w) for (const c of w.controls.values()) if (c.text && shown.root.contains(c.root)) fitCaption(c);
  }

  // ---- Mirroring the model ----

  function place(node, r) {
    node.style.left = `${r[0]}px`;
    node.style.top = `${r[1]}px`;
    node.style.width = `${r[2]}px`;
    node.style.height = `${r[3]}px`;
  }

  const setters = {
    caption(c, v) {
      if (c.kind === 'window') {
        windows.get(c.win).caption.textContent = v;
      } else if (c.kind === 'tabsheet') {
        c.tab.textContent = v;
      } else if (c.text) {
        c.text.textContent = v;
      } else {
        c.root.textContent = v;
      }
      if (c.text && c.kind === 'checkbox') c.root.classList.toggle('pk-no-caption', v === '');
      fitCaption(c);
    },
    wrap(c, v) {
      c.autoSize = v[0];
      c.root.classList.toggle('pk-wrap', v[1]);
      c.root.classList.toggle('pk-autosize', v[0]);
      fitCaption(c);
    },
    text(c, v) {
      const field = c.kind === 'combobox' ? c.field : c.kind === 'statusbar' ? c.text : c.root;
      if (c.kind === 'statusbar') {
        field.textContent = v;
        c.root.title = '';
        return;
      }
      if (field.value !== v) {
        field.value = v;
        if (c.kind !== 'memo') field.setSelectionRange(0, 0);  // a text set by code shows from its start
      }
    },
    items(c, v) {
      c.items = v;
      if (c.kind === 'radiogroup') {
        c.buttons.forEach((b) => b.label.remove());
        c.buttons = v.map((item, i) => {
          const label = el('label', 'pk-radio', c.root);
          const input = el('input', '', label);
          input.type = 'radio';
          input.name = `${c.win}-${c.name}`;
          el('span', 'pk-text', label).textContent = item;
          input.addEventListener('change', () => userEvent(c.win, c.name, 'select', i));
          return {label, input};
        });
        layoutRadios(c);
        applyEnabled(c);
      }
    },
    itemIndex(c, v) {
      c.index = v;
      if (c.kind === 'radiogroup') c.buttons.forEach((b, i) => { b.input.checked = i === v; });
    },
    checked(c, v) {
      c.box.checked = v;
    },
    readOnly(c, v) {
      c.root.readOnly = v;
    },
    enabled(c, v) {
      c.enabled = v;
      applyEnabled(c);
    },
    visible(c, v) {
      c.visible = v;
      if (c.kind === 'tabsheet') {
        c.tab.hidden = !v;
      } else {
        c.root.hidden = !v;
      }
    },
    hint(c, v) {
      const target = c.kind === 'tabsheet' ? c.tab : c.kind === 'window' ? null : c.root;
      if (!target) return;
      if (v) target.title = v;
      else target.removeAttribute('title');
    },
    font(c, v) {
      const s = c.root.style;
      s.fontSize = `${v.size}pt`;
      s.fontWeight = v.bold ? 'bold' : 'normal';
      s.fontStyle = v.italic ? 'italic' : 'normal';
      s.color = v.color || '';
      fitCaption(c);
    },
    bounds(c, v) {
      if (c.kind === 'window') {
        const w = windows.get(c.win);
        w.rect = v.rect;
        w.fixed = v.fixed;
        // The outer size is the model's; the inside is exactly the model's client area, and the
        // page's frame (title bar and borders) takes what is left.
        w.root.style.width = `${v.rect[2]}px`;
        w.root.style.height = `${v.rect[3]}px`;
        w.client.style.width = `${v.client[2]}px`;
        w.client.style.height = `${v.client[3]}px`;
        if (v.fixed) {
          w.root.style.left = `${v.rect[0]}px`;
          w.root.style.top = `${v.rect[1]}px`;
        }
        return;
      }
      c.rect = v;
      if (c.kind === 'tabsheet') return;  // its page control places it
      place(c.root, v);
      if (c.kind === 'radiogroup') layoutRadios(c);
      fitCaption(c);
    },
    room(c, v) {
      c.room = v;
      fitCaption(c);
    },
    sheetArea(c, v) {
      place(c.inner, v);
      c.tabs.style.width = `${v[2] + 4}px`;
    },
    activePage(c, v) {
      c.active = v;
      showSheets(c);
    },
    tabChain(c, v) {
      windows.get(c.win).tabChain = v;
    },
    shortcuts(c, v) {
      windows.get(c.win).shortcuts = v;
    },
    entries(c, v) {
      c.entries = v;
      c.root.replaceChildren();
      v.forEach((entry, i) => {
        const row = el('div', `pk-dirrow${entry.open ? ' pk-open' : ''}`, c.root);
        row.style.paddingLeft = `${4 + 10 * Math.max(0, entry.depth)}px`;
        row.textContent = entry.label;
        row.title = entry.path;
        row.setAttribute('role', 'option');
        row.addEventListener('mousedown', () => {
          if (i !== c.highlight) userEvent(c.win, c.name, 'highlight', i);
        });
        row.addEventListener('dblclick', () => userEvent(c.win, c.name, 'open', i));
      });
    },
    // What a screen reader says: on the element that takes the focus (a radio group's frame).
    accessible(c, v) {
      const target = c.kind === 'radiogroup' ? c.root : c.focus;
      if (!target || c.kind === 'pagecontrol') return;
      if (c.kind === 'radiogroup') target.setAttribute('role', 'radiogroup');
      for (const [attribute, text] of [['aria-label', v.name], ['aria-description', v.description]]) {
        if (text) target.setAttribute(attribute, text);
        else target.removeAttribute(attribute);
      }
    },
    focus(c) {
      // As the Tab key would: an edit box's text is selected, ready to be typed over.
      const target = c.kind === 'radiogroup' ? (c.buttons[Math.max(0, c.index)] || {}).input : c.focus;
      if (!target) return;
      target.focus({preventScroll: true});
      if (target.select) target.select();
    },
    highlight(c, v) {
      c.highlight = v;
      [...c.root.children].forEach((row, i) => row.classList.toggle('pk-selected', i === v));
      const row = c.root.children[v];
      if (row) row.scrollIntoView({block: 'nearest'});
    },
  };

  page.set = (win, name, property, value) => {
    const c = record(win, name);
    const setter = setters[property];
    if (c && setter) setter(c, value);
  };

  function applyEnabled(c) {
    const on = c.enabled !== false;
    c.root.classList.toggle('pk-disabled', !on);
    const fields = [c.focus, c.box, c.field, ...(c.buttons || []).map((b) => b.input)];
    if (c.root.tagName === 'BUTTON') fields.push(c.root);
    for (const f of fields) if (f && 'disabled' in f && f.tagName !== 'DIV') f.disabled = !on;
    if (c.kind === 'directorylist') c.root.tabIndex = on ? 0 : -1;
  }

  // Items one below the other, sharing the frame's inside below its caption.
  function layoutRadios(c) {
    if (!c.rect || !c.buttons.length) return;
    const top = 19, inside = Math.max(0, c.rect[3] - top - 2);
    const row = Math.max(1, Math.floor(inside / c.buttons.length));
    const first = top + Math.floor((inside % c.buttons.length) / 2);
    c.buttons.forEach((b, i) => place(b.label, [8, first + i * row, Math.max(0, c.rect[2] - 10), row]));
  }

  // A caption is never cut off: its text may run past its box, and beyond the room up to the
  // next control it is drawn a little narrower, down to three quarters.
  function fitCaption(c) {
    if ((c.kind !== 'label' && c.kind !== 'checkbox') || !c.rect) return;
    const text = c.text;
    text.style.transform = '';
    if (c.root.classList.contains('pk-wrap') || c.room === undefined) return;
    requestAnimationFrame(() => {
      const needed = text.offsetWidth + (c.kind === 'checkbox' ? 18 : 0);
      if (needed > c.room && c.room > 0) {
        const factor = Math.max(0.75, c.room / needed);
        text.style.transformOrigin = 'left center';
        text.style.transform = `scaleX(${factor})`;
      }
    });
  }

  // ---- Focus: the model's tab chain, kept inside the window ----

  function chainElements(w) {
    const out = [];
    for (const [name, item] of w.tabChain) {
      const c = w.controls.get(name);
      if (!c) continue;
      const target = item >= 0 ? (c.buttons && c.buttons[item] ? c.buttons[item].input : null) : c.focus;
      if (target) out.push(target);
    }
    return out.filter((e) => !e.disabled && e.offsetParent !== null);
  }

  // "Ctrl+Shift+S" as the kit names keys.
  function keyName(e) {
    if (!e.ctrlKey || e.key.length !== 1) return '';
    return `Ctrl+${e.shiftKey ? 'Shift+' : ''}${e.altKey ? 'Alt+' : ''}${e.key.toUpperCase()}`;
  }

  function windowKey(w, e) {
    const keys = keyName(e);
    if (keys && (w.shortcuts || []).includes(keys)) {
      e.preventDefault();  // the browser's own Ctrl+S, Ctrl+O and Ctrl+Q stay away
      userEvent(w.name, w.name, 'shortcut', 0, keys);
      return;
    }
    if (e.key !== 'Tab') return;
    const chain = chainElements(w);
    e.preventDefault();
    if (!chain.length) return;
    const at = chain.indexOf(document.activeElement);
    const next = at < 0 ? 0 : (at + (e.shiftKey ? -1 : 1) + chain.length) % chain.length;
    chain[next].focus();
  }

  // ---- Windows ----

  page.showWindow = (name, modal) => {
    const w = windows.get(name);
    if (!w) return;
    if (!w.fixed && !w.placed) {
      w.root.style.left = '0px';
      w.root.style.top = '0px';
      w.placed = true;
    }
    if (modal) pushLayer('window', name, w.root);
    const wasHidden = w.root.hidden;
    w.root.hidden = false;
    if (!modal) raise(w);
    if (wasHidden || modal) {
      const chain = chainElements(w);
      if (chain.length && !w.root.contains(document.activeElement)) chain[0].focus({preventScroll: true});
    }
  };

  page.hideWindow = (name) => {
    const w = windows.get(name);
    if (!w) return;
    w.root.hidden = true;
    popLayer(w.root);
  };

  page.removeWindow = (name) => {
    const w = windows.get(name);
    if (!w) return;
    popLayer(w.root);
    w.root.remove();
    windows.delete(name);
  };

  page.programEnded = () => {
    for (const w of windows.values()) w.root.hidden = true;
    editorNote('Pakmor has ended. Open a folder or a file to start it again.');
    document.dispatchEvent(new CustomEvent('pakmor-ended'));
  };

  function pushLayer(kind, name, node) {
    // The shade covers the editor only: the converter beside it stays usable.
    const shade = el('div', 'pk-shade', editorHost);
    shade.style.zIndex = String(++zTop);
    node.style.zIndex = String(++zTop);
    layers.push({kind, name, el: node, shade, focus: document.activeElement});
    document.dispatchEvent(new CustomEvent('pakmor-modal', {detail: true}));
  }

  function popLayer(node) {
    const i = layers.findIndex((l) => l.el === node);
    if (i < 0) return;
    const [layer] = layers.splice(i, 1);
    layer.shade.remove();
    if (layer.focus && layer.focus.isConnected) layer.focus.focus({preventScroll: true});
    if (!layers.length) document.dispatchEvent(new CustomEvent('pakmor-modal', {detail: false}));
  }

  // ---- Boxes ----

  const ICONS = {information: 'i', confirmation: '?', error: '\u00d7'};

  page.messageBox = (kind, title, text, defaultNo) => new Promise((resolve) => {
    const box = el('div', `pk-box pk-box-${kind}`, editorHost);
    box.setAttribute('role', kind === 'information' ? 'dialog' : 'alertdialog');
    box.setAttribute('aria-modal', 'true');
    const bar = el('div', 'pk-title', box);
    el('span', 'pk-caption', bar).textContent = title;
    const body = el('div', 'pk-box-body', box);
    el('div', `pk-icon pk-icon-${kind}`, body).textContent = ICONS[kind];
    el('div', 'pk-box-text', body).textContent = text;
    const buttons = el('div', 'pk-box-buttons', box);
    const answer = (yes) => {
      popLayer(box);
      box.remove();
      resolve(yes);
    };
    const make = (caption, yes) => {
      const b = el('button', 'pk-button', buttons);
      b.type = 'button';
      b.textContent = caption;
      b.addEventListener('click', () => answer(yes));
      return b;
    };
    const first = kind === 'confirmation' ? make('Yes', true) : make('OK', true);
    // The button that starts with the focus is the one Enter presses.
    const start = kind === 'confirmation' && make('No', false);
    const focused = defaultNo ? start : first;
    focused.classList.add('pk-default');
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        answer(kind !== 'confirmation');
      } else if (e.key === 'Tab') {
        e.preventDefault();
        const all = [...buttons.children];
        const at = all.indexOf(document.activeElement);
        all[(at + (e.shiftKey ? -1 : 1) + all.length) % all.length].focus();
      }
    });
    pushLayer('box', title, box);
    dragBy(bar, box);
    centre(box);
    focused.focus();
  });

  // Over the window in front of the editor (the main window unless a modal one is up).
  function centre(node) {
    const r = node.getBoundingClientRect();
    const host = editorHost.getBoundingClientRect();
    const front = layers.filter((l) => l.kind === 'window' && l.el !== node).pop();
    const main = front ? front.el : (windows.get('main') || {}).root;
    const over = main && !main.hidden ? main.getBoundingClientRect() : host;
    node.style.left = `${Math.max(0, over.left - host.left + (over.width - r.width) / 2)}px`;
    node.style.top = `${Math.max(0, over.top - host.top + Math.min(120, (over.height - r.height) / 2))}px`;
  }

  // ---- Files ----

  function joinPath(dir, name) {
    return dir === '/' ? `/${name}` : `${dir}/${name}`;
  }

  function baseName(path) {
    return path.slice(path.lastIndexOf('/') + 1);
  }

  function folderOf(path) {
    const i = path.lastIndexOf('/');
    return i <= 0 ? '/' : path.slice(0, i);
  }

  function exists(path) {
    try {
      FS.stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  function mkdirs(path) {
    let at = '';
    for (const part of path.split('/').filter(Boolean)) {
      at += `/${part}`;
      if (!exists(at)) FS.mkdir(at);
    }
  }

  // The opened folder (or one of its subfolders) that an in-memory path lies in, with the rest
  // of the path inside it.
  function mountOf(path) {
    let best = null;
    for (const root of mounts.keys())
      if ((path === root || path.startsWith(`${root}/`)) && (!best || root.length > best.length)) best = root;
    if (!best) return null;
    return {root: best, handle: mounts.get(best), rest: path.slice(best.length).split('/').filter(Boolean)};
  }

  async function directoryHandle(path) {
    const m = mountOf(path);
    if (!m) return null;
    let dir = m.handle;
    for (const part of m.rest) dir = await dir.getDirectoryHandle(part);
    return dir;
  }

  // The editor's I/O codes for what the browser's file calls throw.
  function ioCode(error) {
    switch (error && error.name) {
      case 'NotFoundError':
      case 'TypeError':
      case 'TypeMismatchError':
        return 3;
      case 'QuotaExceededError':
        return 101;
      default:
        return 5;
    }
  }

  // A file that the editor is about to read: its bytes from the opened folder, in memory.
  async function fetchIntoMemory(path) {
    const dir = await directoryHandle(folderOf(path));
    if (!dir) return;
    try {
      const file = await (await dir.getFileHandle(baseName(path))).getFile();
      mkdirs(folderOf(path));
      FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    } catch (e) {
      // What is not there in the folder is not there in memory either: the read says so.
      if (exists(path)) FS.unlink(path);
    }
  }

  // The writable stream replaces the file only when it is closed: a failed save keeps the old.
  page.writeThrough = async (written, target) => {
    const bytes = FS.readFile(written);
    const m = mountOf(folderOf(target));
    if (!m) {
      tarsel.download ? tarsel.download(baseName(target), bytes) : null;
      return 0;
    }
    let stream = null;
    try {
      const dir = await directoryHandle(folderOf(target));
      const handle = await dir.getFileHandle(baseName(target), {create: true});
      stream = await handle.createWritable();
      await stream.write(bytes);
      await stream.close();
      stream = null;
      return 0;
    } catch (e) {
      if (stream) {
        try {
          await stream.abort();
        } catch (ignored) {
          // the stream is gone already
        }
      }
      return ioCode(e);
    }
  };

  async function mirrorFolder(handle) {
    const base = `/${(handle.name || 'folder').replace(/[/\\]/g, '_')}`;
    let root = base;
    for (let n = 2; exists(root); ++n) root = `${base} (${n})`;
    mkdirs(root);
    mounts.set(root, handle);
    let count = 0;
    const walk = async (dir, path) => {
      for await (const [name, child] of dir.entries()) {
        if (child.kind !== 'directory' || count >= MAX_MIRRORED_FOLDERS) continue;
        ++count;
        const sub = joinPath(path, name);
        if (!exists(sub)) FS.mkdir(sub);
        await walk(child, sub);
      }
    };
    await walk(handle, root);
    await fetchIntoMemory(joinPath(root, 'input.dat'));
    return root;
  }

  function matches(name, pattern) {
    if (pattern === '*' || pattern === '*.*') return true;
    const parts = pattern.split(';').map((p) => p.trim()).filter(Boolean);
    return parts.some((p) => {
      const re = new RegExp(`^${p.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.')}$`, 'i');
      return re.test(name);
    });
  }

  // ---- The file dialog ----

  page.fileDialog = async (request) => {
    const proposed = request.fileName || '';
    let dir = request.initialDirectory || (proposed.includes('/') ? folderOf(proposed) : request.currentDirectory);
    if (!mountOf(dir) && exists(dir) === false) dir = request.currentDirectory;
    if (!mounts.size && request.mode === 'open') return openByFileInput(request);
    const path = await runDialog(request, dir, baseName(proposed));
    if (path !== null && request.mode === 'open') await fetchIntoMemory(path);
    return path;
  };

  // Without an opened folder the browser's own file chooser picks the file to read.
  function openByFileInput(request) {
    return new Promise((resolve) => {
      const input = el('input', 'pk-file-input', document.body);
      input.type = 'file';
      input.accept = request.filters.map((f) => f.pattern).filter((p) => p.startsWith('*.') && p !== '*.*')
        .map((p) => p.slice(1)).join(',');
      const done = (value) => {
        input.remove();
        resolve(value);
      };
      input.addEventListener('cancel', () => done(null));
      input.addEventListener('change', async () => {
        const file = input.files[0];
        if (!file) return done(null);
        const path = joinPath(SCRATCH, file.name.replace(/[/\\]/g, '_'));
        FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
        done(path);
      });
      input.click();
    });
  }

  async function listFolder(dir) {
    const folders = [], files = [];
    const handle = await directoryHandle(dir);
    if (handle) {
      for await (const [name, child] of handle.entries()) (child.kind === 'directory' ? folders : files).push(name);
    } else if (exists(dir)) {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        (FS.isDir(FS.stat(joinPath(dir, name)).mode) ? folders : files).push(name);
      }
    }
    const byName = (a, b) => a.localeCompare(b);
    return {folders: folders.sort(byName), files: files.sort(byName)};
  }

  function runDialog(request, startDir, startName) {
    return new Promise((resolve) => {
      const box = el('div', 'pk-box pk-filedialog', editorHost);
      box.setAttribute('role', 'dialog');
      box.setAttribute('aria-modal', 'true');
      box.dataset.dialog = request.mode;
      const bar = el('div', 'pk-title', box);
      el('span', 'pk-caption', bar).textContent = request.title || (request.mode === 'open' ? 'Open' : 'Save As');
      const where = el('div', 'pk-fd-where', box);
      const list = el('div', 'pk-fd-list', box);
      list.tabIndex = 0;
      list.setAttribute('role', 'listbox');
      const nameRow = el('label', 'pk-fd-row', box);
      el('span', '', nameRow).textContent = 'File name:';
      const name = el('input', 'pk-edit pk-fd-name', nameRow);
      name.type = 'text';
      name.spellcheck = false;
      name.value = startName;
      const typeRow = el('label', 'pk-fd-row', box);
      el('span', '', typeRow).textContent = request.mode === 'open' ? 'Files of type:' : 'Save as type:';
      const filter = el('select', 'pk-fd-filter', typeRow);
      (request.filters.length ? request.filters : [{shown: 'All', pattern: '*'}]).forEach((f, i) => {
        const o = el('option', '', filter);
        o.value = String(i);
        o.textContent = f.shown;
      });
      filter.value = String(Math.max(0, Math.min(filter.options.length - 1, (request.filterIndex || 1) - 1)));
      const buttons = el('div', 'pk-box-buttons', box);
      const ok = el('button', 'pk-button', buttons);
      ok.type = 'button';
      ok.textContent = request.mode === 'open' ? 'Open' : 'Save';
      const cancel = el('button', 'pk-button', buttons);
      cancel.type = 'button';
      cancel.textContent = 'Cancel';

      let dir = startDir;
      const pattern = () => (request.filters[Number(filter.value)] || {pattern: '*'}).pattern;
      const finish = (value) => {
        popLayer(box);
        box.remove();
        resolve(value);
      };
      const refresh = async () => {
        where.textContent = dir;
        const {folders, files} = await listFolder(dir);
        list.replaceChildren();
        const row = (label, cls, act) => {
          const r = el('div', `pk-fd-item ${cls}`, list);
          r.textContent = label;
          r.addEventListener('click', () => {
            [...list.children].forEach((x) => x.classList.remove('pk-selected'));
            r.classList.add('pk-selected');
            if (cls === 'pk-fd-file') name.value = label;
          });
          r.addEventListener('dblclick', act);
        };
        const m = mountOf(dir);
        if (m ? m.rest.length > 0 : dir !== '/') row('..', 'pk-fd-folder', () => { dir = folderOf(dir); refresh(); });
        for (const f of folders) row(f, 'pk-fd-folder', () => { dir = joinPath(dir, f); refresh(); });
        for (const f of files.filter((n) => matches(n, pattern()))) row(f, 'pk-fd-file', accept);
      };
      const accept = () => {
        let typed = name.value.trim();
        if (!typed) return;
        // A name without an extension gets the dialog's default one.
        const ext = (request.defaultExtension || '').replace(/^\*?\.?/, '');
        if (ext && !baseName(typed).includes('.')) typed += `.${ext}`;
        const path = typed.startsWith('/') ? typed : joinPath(dir, typed);
        finish(path);
      };
      filter.addEventListener('change', refresh);
      ok.addEventListener('click', accept);
      cancel.addEventListener('click', () => finish(null));
      name.addEventListener('keydown', (e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();  // the key must not go on to the control that gets the focus back
        accept();
      });
      box.addEventListener('keydown', (e) => {
        if (e.key === 'Escape') {
          e.preventDefault();
          finish(null);
        }
      });
      pushLayer('dialog', request.title, box);
      dragBy(bar, box);
      refresh().then(() => {
        centre(box);
        name.focus();
        name.select();
      });
    });
  }

  // ---- Starting the program in a folder or on a file ----

  function editorNote(text) {
    const note = document.getElementById('pakmor-note');
    if (note) note.textContent = text;
  }

  const busy = () => layers.length > 0;

  async function startInFolder(handle) {
    if (!FS || busy()) return false;
    const root = await mirrorFolder(handle);
    const answer = await ask('start', '', root);
    if (answer.started) editorNote(`Working in the opened folder ${handle.name || ''}: Save writes input.dat there.`);
    return answer.started;
  }

  // Without the folder access of the browser: one input.dat, read as at start; saving downloads.
  async function startOnFile(file) {
    if (!FS || busy()) return false;
    const bytes = new Uint8Array(await file.arrayBuffer());
    for (const root of [...mounts.keys()]) mounts.delete(root);
    const answer = await new Promise((resolve) => {
      replies.push((reply) => {
        // Runs before the program starts, once it has agreed to start over.
        if (reply.started) FS.writeFile(joinPath(SCRATCH, 'input.dat'), bytes);
        resolve(reply);
      });
      post(['start', '', '', '', '0', SCRATCH]);
    });
    if (answer.started) editorNote(`Opened ${file.name} as input.dat: Save and Save As download the file.`);
    return answer.started;
  }
  page.startInFolder = startInFolder;
  page.startOnFile = startOnFile;

  function buildToolbar(host) {
    const bar = el('div', 'pk-toolbar', host);
    const label = el('label', 'pk-open-file', bar);
    label.textContent = tarsel.canOpenFolder ? 'Open one input.dat' : 'Open input.dat';
    const input = el('input', '', label);
    input.type = 'file';
    input.id = 'pakmor-open-file';
    input.accept = '.dat,.txt';
    input.addEventListener('change', () => {
      if (input.files[0]) startOnFile(input.files[0]);
      input.value = '';
    });
    const note = el('span', 'pk-note', bar);
    note.id = 'pakmor-note';
    note.textContent = tarsel.canOpenFolder
      ? 'Open a folder to read its input.dat and save it back in place.'
      : 'This browser cannot open a folder: open one input.dat here; Save and Save As download the file.';
  }

  async function boot() {
    const host = document.getElementById('editor');
    if (!host || typeof createPakmorEditor !== 'function') return;
    editorHost = host;
    host.classList.add('pk-host');
    buildToolbar(host);
    desktop = el('div', 'pk-desktop', host);
    // The page opens a folder only once the editor has started over there; before the module
    // is ready, it starts there once it is.
    tarsel.startEditorIn = (handle) => (FS ? startInFolder(handle) : Promise.resolve(true));
    const module = await createPakmorEditor({
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      // The page as one file carries the module itself.
      ...(tarsel.embedded ? {wasmBinary: tarsel.embedded.editorWasm()} : {}),
    });
    FS = module.FS;
    if (tarsel.folder) startInFolder(tarsel.folder);
    document.dispatchEvent(new CustomEvent('pakmor-ready'));
    page.ready = true;
  }

  if (typeof createPakmorEditor === 'function') {
    boot();
  } else {
    const script = document.createElement('script');
    script.src = 'pakmor_editor.js';
    script.addEventListener('load', boot);
    document.head.appendChild(script);
  }
})();
