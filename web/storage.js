// PTREVOK.CFG for this copy of the page: kept in the browser's local storage under the page's
// folder, put in the program's /save before each run, and written back only where the run itself
// changed it and nobody else did meanwhile, so another tab's newer choice always stands. Local
// storage answers at once, so nothing ever waits for it. The "For teachers" section says which
// style is in force, and where this browser cannot keep the file, that it cannot.
/* global Module, FS, HEAPU8, UTF8ToString, _malloc, _free */
/* global _ptrevok_entry_style_of, _ptrevok_config_path, _ptrevok_config_name */
/* global _ptrevok_config_line, _ptrevok_default_config */
(function (page) {
  'use strict';
  const $ = page.$;
  const folder = location.pathname.replace(/[^/]*$/, '');
  // Where a run finds the file, the name it is kept under and the lines it holds are the
  // program's own, asked for at the first start: the runtime is not there before.
  let kFile = null;
  let kKey = null;
  const lineOf = (style) => UTF8ToString(_ptrevok_config_line(style));

  // Null where the browser has no storage for the page, or refuses to write to it.
  const openStore = () => {
    try {
      const store = window.localStorage;
      const probe = 'ptrevok ' + folder + ' probe';
      store.setItem(probe, '');
      store.removeItem(probe);
      return store;
    } catch {
      return null;
    }
  };
  let store = openStore();
  let memory = null;  // the file where the browser cannot keep it: for this visit only
  let loaded = null;  // the file as the run in progress found it; null for none

  // The file's bytes, one character each.
  const read = () => {
    if (!store) return memory;
    try {
      return store.getItem(kKey);
    } catch {
      store = null;
      return memory;
    }
  };
  const write = (value) => {
    memory = value;
    if (!store) return;
    try {
      store.setItem(kKey, value);
    } catch {
      store = null;
    }
  };
  const toBytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));
  const fromBytes = (bytes) => {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return text;
  };
  const fileNow = () => {
    try {
      return fromBytes(FS.readFile(kFile));
    } catch {
      return null;
    }
  };

  // The style a start of the program takes from the file, read by the program's own rules.
  const styleOf = (value) => {
    // A missing file is made with the default line. Called directly: ccall would hand back a
    // promise while the program sleeps.
    if (value === null) value = UTF8ToString(_ptrevok_default_config());
    const bytes = toBytes(value);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    const style = _ptrevok_entry_style_of(pointer, bytes.length);
    _free(pointer);
    return style;
  };
  const kStyleNames = { 1: 'Typed answers', 2: 'Digit by digit' };
  const showChoice = () => {
    if (!page.started) return;
    const value = read();
    const style = styleOf(value);
    let now = 'Now: ' + kStyleNames[style] + '.';
    if (style !== styleOf(loaded)) now += ' The program takes it from its next start.';
    $('now').textContent = now;
    $('kept').textContent = store
      ? 'This browser keeps the choice for this copy of the page (' + location.host + folder +
        ') until its stored data is cleared.'
      : 'This browser cannot keep the choice: it holds only until the page is closed.';
  };

  page.loadConfig = () => {
    if (kFile === null) {
      kFile = UTF8ToString(_ptrevok_config_path());
      kKey = 'ptrevok ' + folder + UTF8ToString(_ptrevok_config_name());
      page.configKey = kKey;
    }
    page.started = true;
    loaded = read();
    if (loaded === null) {
      if (fileNow() !== null) FS.unlink(kFile);
    } else {
      FS.writeFile(kFile, toBytes(loaded));
    }
    showChoice();
  };
  page.keepConfig = () => {
    const value = fileNow();
    if (value === null || value === loaded) return;
    // Another tab of this copy chose meanwhile: its choice is newer than this run's file.
    if (read() !== loaded) return;
    write(value);
    loaded = value;
    showChoice();
  };
  page.configKept = () => store !== null;

  for (const button of document.querySelectorAll('[data-entry-style]')) {
    button.addEventListener('click', () => {
      if (!page.started) return;  // nothing to write for before the program is there
      write(lineOf(Number(button.dataset.entryStyle)));
      showChoice();
    });
  }
  addEventListener('storage', (event) => {
    if (event.key === kKey || event.key === null) showChoice();
  });
})(Module.ptrevokPage);
