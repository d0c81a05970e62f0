// Canvas text: the game's captions measured and drawn in the page's faces, one character at a
// time on whole pixels.
'use strict';

(function () {
  const textCanvas = document.createElement('canvas');
  const textCtx = textCanvas.getContext('2d', { willReadFrequently: true });

  // A face's line metrics and the advances measured so far, and the canvas set to it.
  const faces = new Map();
  let currentFont = '';
  function face(css) {
    if (currentFont !== css) {
      textCtx.font = css;
      currentFont = css;
    }
    let f = faces.get(css);
    if (!f) {
      const m = textCtx.measureText('M');
      f = { ascent: Math.ceil(m.fontBoundingBoxAscent), descent: Math.ceil(m.fontBoundingBoxDescent), advances: new Map() };
      faces.set(css, f);
    }
    return f;
  }

  // Each character starts on a whole pixel and moves on by its whole-pixel advance, as the
  // desktop's text hinted to the pixel grid does: captions are as wide as the desktop's and fit
  // their controls. (The canvas is set to the face.)
  function advance(f, ch) {
    let a = f.advances.get(ch);
    if (a === undefined) {
      a = Math.floor(textCtx.measureText(ch).width + 0.25);
      f.advances.set(ch, a);
    }
    return a;
  }

  Object.assign(Module.page, {
    measureText(css, text) {
      const f = face(css);
      let width = 0;
      for (const ch of text) width += advance(f, ch);
      return [width, f.ascent + f.descent];
    },
    renderText(css, text, alpha, w, h) {
      if (textCanvas.width < w) textCanvas.width = w;
      if (textCanvas.height < h) textCanvas.height = h;
      textCtx.clearRect(0, 0, w, h);
      const f = face(css);
      textCtx.fillStyle = '#fff';
      textCtx.textBaseline = 'alphabetic';
      let x = 0;
      for (const ch of text) {
        textCtx.fillText(ch, x, f.ascent);
        x += advance(f, ch);
      }
      const rgba = textCtx.getImageData(0, 0, w, h).data;
      for (let i = 0, n = w * h; i < n; ++i) HEAPU8[alpha + i] = rgba[4 * i + 3];
    },
  });
})();
