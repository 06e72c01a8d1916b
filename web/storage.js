// PTREVOK.CFG for this copy of the page: kept in the browser's local storage under the page's
// folder. Each start of the program takes it from there, and writes the default line only where
// it found none or one without a number and nobody wrote it meanwhile, so another tab's newer
// choice always stands. Local storage answers at once, so nothing ever waits for it. The "For
// teachers" section says which style is in force, and where this browser cannot keep the file,
// that it cannot.
/* global Module, HEAPU8, UTF8ToString, _malloc, _free */
/* global _ptrevok_entry_style_of, _ptrevok_config_line */
(function (page) {
  'use strict';
  const $ = page.$;
  const folder = location.pathname.replace(/[^/]*$/, '');
  // One file for each copy of the page, under the key its choices have always been kept under.
  const kKey = 'ptrevok ' + folder + 'PTREVOK.CFG';
  page.configKey = kKey;

  // A refusal of the browser's that the page cannot act on (no storage for the page, or a full
  // one), said once to the console for whoever looks after the browser; the teacher sees
  // "cannot keep".
  let refusalSaid = false;
  const refused = (error) => {
    if (!refusalSaid) console.warn('PTREVOK.CFG is kept only until the page is closed:', String(error));
    refusalSaid = true;
    return null;
  };
  // Null where the browser has no storage for the page, or refuses to write to it.
  const openStore = () => {
    try {
      const store = window.localStorage;
      const probe = 'ptrevok ' + folder + ' probe';
      store.setItem(probe, '');
      store.removeItem(probe);
      return store;
    } catch (error) {
      return refused(error);
    }
  };
  // Opened just after the page's scripts have run: the first look at local storage in a fresh
  // profile can hold the main thread for some milliseconds, better spent while the program
  // downloads than before its download starts.
  let store;  // undefined until opened; null where there is none
  const theStore = () => {
    if (store === undefined) store = openStore();
    return store;
  };
  setTimeout(theStore, 0);
  let memory = null;  // the file where the browser cannot keep it: for this visit only
  let loaded = null;  // the file as the run in progress took it at its start; null for none

  // The file's bytes, one character each.
  const read = () => {
    if (!theStore()) return memory;
    try {
      return store.getItem(kKey);
    } catch (error) {
      store = refused(error);
      return memory;
    }
  };
  const write = (value) => {
    memory = value;
    if (!theStore()) return;
    try {
      store.setItem(kKey, value);
    } catch (error) {
      store = refused(error);
    }
  };
  const toBytes = (text) => Uint8Array.from(text, (c) => c.charCodeAt(0));

  // The program's function `call` given these bytes in its memory, as (pointer, length). Called
  // directly: ccall would hand back a promise while the program sleeps.
  const withBytes = (text, call) => {
    const bytes = toBytes(text);
    const pointer = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, pointer);
    try {
      return call(pointer, bytes.length);
    } finally {
      _free(pointer);
    }
  };
  // The style a start of the program takes from the file (null for none), by the program's rules.
  const styleOf = (value) =>
    value === null ? _ptrevok_entry_style_of(0, -1) : withBytes(value, _ptrevok_entry_style_of);
  const kStyleNames = { 1: 'Typed answers', 2: 'Digit by digit' };
  const showChoice = () => {
    if (!page.started) return;
    const style = styleOf(read());
    let now = 'Now: ' + kStyleNames[style] + '.';
    if (style !== styleOf(loaded)) now += ' The program takes it from its next start.';
    $('now').textContent = now;
    $('kept').textContent = theStore()
      ? 'This browser keeps the choice for this copy of the page (' + location.host + folder +
        ') until its stored data is cleared.'
      : 'This browser cannot keep the choice: it holds only until the page is closed.';
  };

  // The program's side (page_config.cpp), as a start of it reads the file: the file taken for the
  // run (its length, -1 for none), its bytes copied into the program's memory, and the default
  // line put in its place unless another tab wrote meanwhile.
  page.takeConfig = () => {
    page.started = true;
    loaded = read();
    showChoice();
    return loaded === null ? -1 : loaded.length;
  };
  page.copyConfig = (pointer) => HEAPU8.set(toBytes(loaded), pointer);
  page.putConfig = (line) => {
    if (read() !== loaded) return 0;
    write(line);
    loaded = line;
    showChoice();
    return 1;
  };
  page.configFile = () => loaded;

  for (const button of document.querySelectorAll('[data-entry-style]')) {
    button.addEventListener('click', () => {
      if (!page.started) return;  // nothing to write for before the program is there
      write(UTF8ToString(_ptrevok_config_line(Number(button.dataset.entryStyle))));
      showChoice();
    });
  }
  addEventListener('storage', (event) => {
    if (event.key === kKey || event.key === null) showChoice();
  });
})(Module.ptrevokPage);
