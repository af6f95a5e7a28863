// Typing in the browser. A phone shows its keyboard only for a focused text
// element, so while a text field of the game has the focus, a hidden input
// sits over the field's caret and takes the typing; what it receives goes to
// the game as text, composition (an input method's text not yet committed),
// Backspace and Enter. Its key events stop here: the game's own keyboard
// handling must not see them a second time.
(function () {
  'use strict';
  let input = null;
  let composing = false;

  function game(name, types, args) {
    if (typeof Module !== 'undefined' && Module.ccall) Module.ccall(name, null, types, args);
  }

  function make() {
    input = document.createElement('input');
    input.type = 'text';
    input.autocomplete = 'off';
    input.setAttribute('autocapitalize', 'off');
    input.setAttribute('autocorrect', 'off');
    input.spellcheck = false;
    input.setAttribute('aria-hidden', 'true');
    // Out of sight, yet focusable and where an input method puts its window.
    input.style.cssText =
      'position:fixed;opacity:0;border:0;padding:0;margin:0;font-size:16px;' +
      'background:transparent;color:transparent;caret-color:transparent;z-index:-1;';
    for (const type of ['keydown', 'keypress', 'keyup']) {
      input.addEventListener(type, (e) => {
        e.stopPropagation();
        if (type !== 'keydown' || composing || e.isComposing) return;
        if (e.key === 'Backspace' && input.value === '') {
          e.preventDefault();
          game('lw_text_key', ['number'], [0]);
        } else if (e.key === 'Enter') {
          e.preventDefault();
          game('lw_text_key', ['number'], [1]);
        }
      });
    }
    input.addEventListener('compositionstart', () => { composing = true; });
    input.addEventListener('compositionupdate', (e) => {
      game('lw_text_composing', ['string'], [e.data || '']);
    });
    input.addEventListener('compositionend', (e) => {
      composing = false;
      game('lw_text_composing', ['string'], ['']);
      if (e.data) game('lw_text_typed', ['string'], [e.data]);
      input.value = '';
    });
    input.addEventListener('input', (e) => {
      if (composing) return;
      // A phone keyboard's backspace on an empty input comes as a deletion.
      if (e.inputType === 'deleteContentBackward') game('lw_text_key', ['number'], [0]);
      else if (input.value) game('lw_text_typed', ['string'], [input.value]);
      input.value = '';
    });
    document.body.appendChild(input);
  }

  window.LW_TEXT_INPUT = {
    // x, y, w, h in CSS pixels of the game's canvas.
    start(x, y, w, h) {
      if (!input) make();
      const canvas = document.getElementById('canvas');
      const box = canvas ? canvas.getBoundingClientRect() : { left: 0, top: 0 };
      input.style.left = (box.left + x) + 'px';
      input.style.top = (box.top + y) + 'px';
      input.style.width = Math.max(1, w) + 'px';
      input.style.height = Math.max(1, h) + 'px';
      input.value = '';
      composing = false;
      input.focus({ preventScroll: true });
    },
    stop() {
      if (!input) return;
      composing = false;
      input.value = '';
      input.blur();
    },
  };
})();
