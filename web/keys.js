// Which keys reach the program, and the on-screen keys of a touch screen. Keys go to the program
// while its screen (or nothing) has the focus; a focused control of the page keeps every key,
// Enter and the space bar included, for itself. Ctrl+M, which no screen of the program uses,
// leaves the screen for the page's controls; Tab and Shift+Tab then go on among them and back,
// and from nothing focused to them.
// The on-screen keys show where the pointer is coarse, until a key is typed on a keyboard; they
// come back when the pointer turns coarse again or the screen is touched (a convertible folded
// into a tablet, a touch screen beside a keyboard).
/* global Module */
(function (page) {
  'use strict';
  const $ = page.$;
  const display = $('display');
  const keys = $('keys');

  const programHasFocus = () => {
    const focused = document.activeElement;
    return !focused || focused === document.body || display.contains(focused);
  };
  const controls = () => [...document.querySelectorAll('#page button, #page summary')]
    .filter((control) => control.getClientRects().length > 0);

  const kModifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'OS']);
  const coarse = matchMedia('(pointer: coarse)');
  let wanted = coarse.matches;  // the on-screen keys

  addEventListener('keydown', (event) => {
    if (event.key === 'F11' || (event.key === 'Enter' && event.altKey)) {
      event.preventDefault();
      event.stopPropagation();
      if (!event.repeat) page.toggleFullScreen();
      return;
    }
    if (!programHasFocus()) {
      event.stopPropagation();  // the control's own: the program never sees it
      return;
    }
    // With the focus on nothing (a click on the page's text, or past the last control), Tab and
    // Shift+Tab move to the controls and the screen as on any page.
    if (event.key === 'Tab' && !display.contains(document.activeElement)) {
      event.stopPropagation();
      return;
    }
    if ((event.key === 'm' || event.key === 'M') && event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      event.stopPropagation();
      const first = controls()[0];
      if (first) first.focus();
      return;
    }
    if (event.isTrusted && !kModifiers.has(event.key) && wanted) {
      wanted = false;
      showKeys();
    }
  }, true);

  // A click or a tap on a control hands the keyboard back to the program; a control worked from
  // the keyboard keeps the focus, so Tab goes on from it.
  $('page').addEventListener('click', (event) => {
    if (event.detail > 0 && event.target.closest('button, summary')) {
      display.focus({ preventScroll: true });
    }
  });

  // Each on-screen key is the key of that name on a keyboard, through the same translation.
  for (const button of keys.querySelectorAll('button[data-key]')) {
    button.addEventListener('click', () => {
      if (page.started) Module.ccall('ptrevok_press_key', null, ['string'], [button.dataset.key]);
    });
  }

  const showKeys = () => {
    keys.hidden = !wanted;
    document.body.classList.toggle('touch', wanted);
  };
  coarse.addEventListener('change', () => {
    wanted = coarse.matches;
    showKeys();
  });
  addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch' && !wanted) {
      wanted = true;
      showKeys();
    }
  }, { capture: true, passive: true });
  showKeys();

  display.focus({ preventScroll: true });
})(Module.ptrevokPage);
