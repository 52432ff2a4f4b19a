// The page's side of the browser backend: text through the canvas 2D API, local storage,
// fetch, new tabs, notifications and the name field's <input>. Every call returns at once;
// results that take time (fetch, permission) are picked up by the game's polls on its frame.
// Strings handed back to the game are malloc'd UTF-8 after their byte length, freed by the game
// (takeWebString).

mergeInto(LibraryManager.library, {
  $HL: {
    textCanvas: null,
    textContext: null,
    fetches: {},
    nextFetch: 1,
    edit: null,
    editValue: null,
    editSettled: null,
    editMax: 0,
    editChanged: false,
    editEnded: false,
    measureSize: 100,
    // The text's byte length goes in the 4 bytes before it, so a NUL inside reaches the game
    // as a NUL instead of ending the text there (takeWebString reads it).
    string: function (text) {
      if (text === null || text === undefined) return 0;
      var bytes = lengthBytesUTF8(text);
      var block = _malloc(bytes + 5);
      if (!block) return 0;
      HEAPU32[block >> 2] = bytes;
      stringToUTF8(text, block + 4, bytes + 1);
      return block + 4;
    },
    context: function () {
      if (!HL.textContext) {
        HL.textCanvas = document.createElement('canvas');
        // Small: the first drawing makes the canvas's pixels, and a larger first canvas took
        // several times as long (5 to 17 ms at 512 x 128, 1 to 2 ms at 64 x 64); it grows to
        // the labels' size, and growing later costs little.
        HL.textCanvas.width = 64;
        HL.textCanvas.height = 64;
        HL.textContext = HL.textCanvas.getContext('2d', { willReadFrequently: true });
      }
      return HL.textContext;
    },
    font: function (px) {
      return px + 'px "DejaVu Sans", system-ui, -apple-system, "Segoe UI", Roboto, sans-serif';
    },
    // Rows of one line: the font's ascent and descent, so every label of a size is as tall.
    metrics: function (ctx, text, px) {
      ctx.font = HL.font(px);
      var m = ctx.measureText(text);
      var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : px * 0.93;
      var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : px * 0.24;
      return {
        width: Math.max(1, Math.ceil(m.width)),
        ascent: Math.ceil(ascent),
        height: Math.max(1, Math.ceil(ascent) + Math.ceil(descent)),
      };
    },
  },

  // Measured at one size and scaled: the first use of each font size costs the browser a
  // millisecond or two, and fitting a label tries several sizes. Canvas text is laid out
  // unhinted, so width is proportional to size; the label cache checks the image it gets.
  hlweb_text_measure__deps: ['$HL'],
  hlweb_text_measure: function (textPtr, px, widthPtr, heightPtr) {
    var text = UTF8ToString(textPtr);
    if (!text) return 0;
    var ctx = HL.context();
    ctx.font = HL.font(HL.measureSize);
    var m = ctx.measureText(text);
    var k = px / HL.measureSize;
    var ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : HL.measureSize * 0.93;
    var descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : HL.measureSize * 0.24;
    HEAP32[widthPtr >> 2] = Math.max(1, Math.ceil(m.width * k));
    HEAP32[heightPtr >> 2] = Math.max(1, Math.ceil(ascent * k) + Math.ceil(descent * k));
    return 1;
  },

  // The canvas's first drawing makes its pixels and its first text loads the font: several
  // milliseconds, paid in a frame of their own rather than with the first label's.
  hlweb_text_warm_up__deps: ['$HL'],
  hlweb_text_warm_up: function () {
    var ctx = HL.context();
    ctx.clearRect(0, 0, 1, 1);
    ctx.font = HL.font(HL.measureSize);
    ctx.measureText('Hg');
  },

  hlweb_text_line_height__deps: ['$HL'],
  hlweb_text_line_height: function (px) {
    return HL.metrics(HL.context(), 'Hg', px).height;
  },

  // Draws white text and copies its pixels into `out` (width × height RGBA, rows top down; the
  // game keeps the alpha, a loop compiled with it rather than one here, which the page's script
  // engine runs slowly until it has warmed up). Returns 0 with the size set when `capacity`
  // (bytes) is too small, so the caller can grow and retry.
  hlweb_text_rasterize__deps: ['$HL'],
  hlweb_text_rasterize: function (textPtr, px, out, capacity, widthPtr, heightPtr) {
    var text = UTF8ToString(textPtr);
    if (!text) return 0;
    var ctx = HL.context();
    var m = HL.metrics(ctx, text, px);
    HEAP32[widthPtr >> 2] = m.width;
    HEAP32[heightPtr >> 2] = m.height;
    if (m.width * m.height * 4 > capacity) return 0;
    var canvas = HL.textCanvas;
    if (canvas.width < m.width || canvas.height < m.height) {
      canvas.width = Math.max(canvas.width, m.width);
      canvas.height = Math.max(canvas.height, m.height);
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, m.width, m.height);
    ctx.font = HL.font(px);
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.textAlign = 'left';
    ctx.direction = 'inherit';
    ctx.fillText(text, 0, m.ascent);
    HEAPU8.set(ctx.getImageData(0, 0, m.width, m.height).data, out);
    return 1;
  },

  // Local storage can be missing or refuse (private modes, quota): null / 0 then.
  hlweb_storage_get__deps: ['$HL'],
  hlweb_storage_get: function (keyPtr) {
    try {
      return HL.string(window.localStorage.getItem(UTF8ToString(keyPtr)));
    } catch (e) {
      return 0;
    }
  },

  // The value by its length: a NUL inside it is kept, where UTF8ToString would stop.
  hlweb_storage_set: function (keyPtr, valuePtr, length) {
    try {
      var value = new TextDecoder().decode(HEAPU8.subarray(valuePtr, valuePtr + length));
      window.localStorage.setItem(UTF8ToString(keyPtr), value);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // Starts a GET; poll with hlweb_fetch_state. The timeout aborts a server that never answers.
  hlweb_fetch_start__deps: ['$HL'],
  hlweb_fetch_start: function (urlPtr, timeoutMs, maxBytes) {
    var id = HL.nextFetch++;
    var entry = { state: 0, status: 0, body: null, error: '' };
    HL.fetches[id] = entry;
    var controller = typeof AbortController !== 'undefined' ? new AbortController() : null;
    var timer = setTimeout(function () {
      if (controller) controller.abort();
      if (entry.state === 0) {
        entry.state = -1;
        entry.error = 'no answer within ' + Math.round(timeoutMs / 1000) + ' s';
      }
    }, timeoutMs);
    try {
      fetch(UTF8ToString(urlPtr), {
        cache: 'no-store',
        credentials: 'omit',
        redirect: 'follow',
        signal: controller ? controller.signal : undefined,
      })
        .then(function (response) {
          entry.status = response.status;
          var length = Number(response.headers.get('Content-Length') || 0);
          var tooLarge = 'answer larger than ' + maxBytes + ' bytes';
          if (length > maxBytes) throw new Error(tooLarge);
          if (!response.body) return '';
          // Read as it arrives and stop at the cap: a body without a length may never end, and
          // response.text() would pull all of it into memory first.
          var reader = response.body.getReader();
          var chunks = [];
          var size = 0;
          var pump = function () {
            return reader.read().then(function (part) {
              if (part.done) {
                var bytes = new Uint8Array(size);
                var at = 0;
                for (var i = 0; i < chunks.length; ++i) {
                  bytes.set(chunks[i], at);
                  at += chunks[i].length;
                }
                return new TextDecoder('utf-8').decode(bytes);
              }
              size += part.value.length;
              if (size > maxBytes) {
                reader.cancel().catch(function () {});
                if (controller) controller.abort();
                throw new Error(tooLarge);
              }
              chunks.push(part.value);
              return pump();
            });
          };
          return pump();
        })
        .then(function (text) {
          clearTimeout(timer);
          if (entry.state !== 0) return;
          if (lengthBytesUTF8(text) > maxBytes) {
            entry.state = -1;
            entry.error = 'answer larger than ' + maxBytes + ' bytes';
            return;
          }
          // The game's strings end at a NUL; a body holding one is refused, not cut short.
          if (text.indexOf('\u0000') >= 0) {
            entry.state = -1;
            entry.error = 'the answer holds a NUL byte';
            return;
          }
          entry.body = text;
          entry.state = 1;
        })
        .catch(function (e) {
          clearTimeout(timer);
          if (entry.state !== 0) return;
          entry.state = -1;
          entry.error = (e && e.message) || 'request failed';
        });
    } catch (e) {
      clearTimeout(timer);
      entry.state = -1;
      entry.error = (e && e.message) || 'request refused';
    }
    return id;
  },

  // 0 while waiting, 1 answered (status set), -1 failed.
  hlweb_fetch_state__deps: ['$HL'],
  hlweb_fetch_state: function (id, statusPtr) {
    var entry = HL.fetches[id];
    if (!entry) return -1;
    HEAP32[statusPtr >> 2] = entry.status;
    return entry.state;
  },

  // The body (state 1) or the reason (state -1); forgets the request.
  hlweb_fetch_take__deps: ['$HL'],
  hlweb_fetch_take: function (id) {
    var entry = HL.fetches[id];
    if (!entry) return 0;
    delete HL.fetches[id];
    return HL.string(entry.state === 1 ? entry.body : entry.error);
  },

  hlweb_fetch_cancel__deps: ['$HL'],
  hlweb_fetch_cancel: function (id) {
    delete HL.fetches[id];
  },

  // A new tab that cannot reach back into the game's page.
  hlweb_open_tab: function (urlPtr) {
    var url = UTF8ToString(urlPtr);
    var opened = window.open(url, '_blank', 'noopener,noreferrer');
    if (opened) opened.opener = null;
    return 1;
  },

  // 1 granted, 0 not asked yet, -1 denied, -2 no Notification API.
  hlweb_notification_permission: function () {
    if (typeof Notification === 'undefined') return -2;
    if (Notification.permission === 'granted') return 1;
    if (Notification.permission === 'denied') return -1;
    return 0;
  },

  // Through the page's service worker where it runs: a phone's browser has no other way, and
  // refuses `new Notification` outright.
  hlweb_notification_show: function (titlePtr, bodyPtr, iconPtr) {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return 0;
    var title = UTF8ToString(titlePtr);
    var options = { body: UTF8ToString(bodyPtr) };
    var icon = UTF8ToString(iconPtr);
    if (icon) options.icon = icon;
    var worker = Module['huelandWorker'];
    if (worker && worker.showNotification) {
      worker.showNotification(title, options).catch(function (e) { console.warn('notifications: ' + e); });
      return 1;
    }
    try {
      new Notification(title, options);
      return 1;
    } catch (e) {
      return 0;
    }
  },

  // The page's query string has this flag (?autostart, ?name=...).
  hlweb_query_value__deps: ['$HL'],
  hlweb_query_value: function (namePtr) {
    try {
      var value = new URLSearchParams(window.location.search).get(UTF8ToString(namePtr));
      return HL.string(value);
    } catch (e) {
      return 0;
    }
  },

  // The settings the page fetched before starting the game, as JSON text (or null).
  hlweb_settings_text__deps: ['$HL'],
  hlweb_settings_text: function () {
    return HL.string(Module['huelandSettings'] || null);
  },

  // The name field's editor: a real <input> laid over the field, so phone keyboards and
  // input methods work. Coordinates are CSS pixels from the canvas's top-left corner.
  hlweb_edit_begin__deps: ['$HL', 'hlweb_edit_place'],
  hlweb_edit_begin: function (x, y, w, h, fontPx, textPtr, placeholderPtr, maxLength) {
    var input = HL.edit;
    if (!input) {
      input = document.createElement('input');
      input.type = 'text';
      input.id = 'hueland-name';
      input.autocomplete = 'off';
      // The phone keyboard's action key ends the edit, as Enter does.
      input.setAttribute('enterkeyhint', 'done');
      input.setAttribute('autocapitalize', 'words');
      input.spellcheck = false;
      input.setAttribute('aria-label', 'Name');
      input.style.cssText =
        'position:fixed;box-sizing:border-box;margin:0;padding:0 0.4em;border:none;outline:none;' +
        'background:rgba(20,24,34,0.92);color:#fff;text-align:center;border-radius:0.5em;z-index:2;';
      // The field's limit counts characters, the input's own UTF-16 units (an emoji is two), so
      // the input holds twice as many units and an edit past the limit keeps, as the game's
      // field does, what fits of the new text.
      var keepToLimit = function () {
        var now = Array.from(input.value);
        if (!(HL.editMax > 0) || now.length <= HL.editMax) return;
        var before = Array.from(HL.editSettled || '');
        var head = 0;
        while (head < before.length && head < now.length && before[head] === now[head]) head++;
        var tail = 0;
        while (tail < before.length - head && tail < now.length - head &&
               before[before.length - 1 - tail] === now[now.length - 1 - tail]) tail++;
        var added = now.slice(head, now.length - tail).slice(0, Math.max(0, HL.editMax - head - tail));
        var start = now.slice(0, head).concat(added).join('');
        input.value = start + now.slice(now.length - tail).join('');
        try {
          input.setSelectionRange(start.length, start.length);
        } catch (e) {}
      };
      // An edit done: editSettled is the text before the next one (an input method's
      // composition is one edit), editValue what the game takes on its next frame.
      var changed = function (settled) {
        if (settled) {
          keepToLimit();
          HL.editSettled = input.value;
        }
        HL.editValue = input.value;
        HL.editChanged = true;
      };
      input.addEventListener('input', function (e) { changed(!e.isComposing); });
      input.addEventListener('compositionend', function () { changed(true); });
      // Typing and pasting into a full field: only what fits goes in, at the caret, which stays
      // after it (a value cut after the fact would leave the browser's caret past the cut).
      input.addEventListener('beforeinput', function (e) {
        if (e.isComposing || !(HL.editMax > 0) || typeof e.data !== 'string' || e.inputType.indexOf('insert') !== 0) return;
        var v = input.value, from = input.selectionStart, to = input.selectionEnd;
        var kept = Array.from(v.slice(0, from)).length + Array.from(v.slice(to)).length;
        var added = Array.from(e.data);
        if (kept + added.length <= HL.editMax) return;
        e.preventDefault();
        var fit = added.slice(0, Math.max(0, HL.editMax - kept)).join('');
        if (!fit) return;
        input.setRangeText(fit, from, to, 'end');
        changed(true);
      });
      input.addEventListener('keydown', function (e) {
        // Enter while an input method composes picks its candidate; it does not end the edit.
        if (!e.isComposing && e.keyCode !== 229 && (e.key === 'Enter' || e.key === 'Escape')) {
          e.preventDefault();
          // Escape cancels: the game puts back what the field held when the edit began.
          HL.editEnded = e.key === 'Escape' ? 2 : 1;
          input.blur();
        }
        e.stopPropagation();
      });
      input.addEventListener('keyup', function (e) { e.stopPropagation(); });
      input.addEventListener('blur', function () { HL.editEnded = true; });
      document.body.appendChild(input);
      HL.edit = input;
    }
    _hlweb_edit_place(x, y, w, h, fontPx);
    HL.editMax = maxLength;
    input.maxLength = maxLength > 0 ? 2 * maxLength : 524288;
    input.placeholder = UTF8ToString(placeholderPtr);
    input.value = UTF8ToString(textPtr);
    input.style.display = 'block';
    HL.editValue = HL.editSettled = input.value;
    HL.editChanged = false;
    HL.editEnded = false;
    input.focus();
    try {
      input.setSelectionRange(input.value.length, input.value.length);
    } catch (e) {}
  },

  // Moves the open editor over the field where it is now (the screen changed size: a phone
  // keyboard opening, a turn); the text, the caret and any composition stay as they are.
  hlweb_edit_place__deps: ['$HL'],
  hlweb_edit_place: function (x, y, w, h, fontPx) {
    var input = HL.edit;
    if (!input) return;
    var rect = Module['canvas'].getBoundingClientRect();
    input.style.left = rect.left + x + 'px';
    input.style.top = rect.top + y + 'px';
    input.style.width = w + 'px';
    input.style.height = h + 'px';
    input.style.fontSize = fontPx + 'px';
  },

  hlweb_edit_end__deps: ['$HL'],
  hlweb_edit_end: function () {
    if (!HL.edit) return;
    HL.edit.style.display = 'none';
    HL.edit.blur();
    HL.editEnded = false;
    HL.editChanged = false;
  },

  // While the picture is lost the open editor is out of sight and out of focus, its text and
  // caret kept; leaving it so is no end of the edit. hlweb_edit_show brings it back as it was.
  hlweb_edit_hide__deps: ['$HL'],
  hlweb_edit_hide: function () {
    var input = HL.edit;
    if (!input || input.style.display === 'none') return;
    HL.editCaret = [input.selectionStart, input.selectionEnd];
    var ended = HL.editEnded;
    input.style.display = 'none';
    input.blur();
    HL.editEnded = ended;
  },

  hlweb_edit_show__deps: ['$HL'],
  hlweb_edit_show: function () {
    var input = HL.edit;
    if (!input || input.style.display !== 'none') return;
    input.style.display = 'block';
    input.focus();
    try {
      if (HL.editCaret) input.setSelectionRange(HL.editCaret[0], HL.editCaret[1]);
    } catch (e) {}
  },

  // The field's text when it changed since the last call (else null); `endedPtr` is set to 1
  // once the player pressed Enter or Escape or left the field.
  hlweb_edit_poll__deps: ['$HL'],
  hlweb_edit_poll: function (endedPtr) {
    // 0 still editing, 1 ended (Enter, focus gone), 2 cancelled (Escape).
    HEAP32[endedPtr >> 2] = HL.editEnded === 2 ? 2 : HL.editEnded ? 1 : 0;
    if (!HL.editChanged) return 0;
    HL.editChanged = false;
    return HL.string(HL.editValue);
  },
});

mergeInto(LibraryManager.library, {
  // Where the canvas sits in the page, in CSS pixels.
  hlweb_canvas_rect: function (xPtr, yPtr, wPtr, hPtr) {
    var r = Module['canvas'].getBoundingClientRect();
    HEAPF32[xPtr >> 2] = r.left;
    HEAPF32[yPtr >> 2] = r.top;
    HEAPF32[wPtr >> 2] = r.width;
    HEAPF32[hPtr >> 2] = r.height;
  },

  // What the page shows about the running game, for its tests and the benchmark: frames run,
  // the last frames' work times, the player's place and whether a match is on.
  hlweb_frame_report: function (workMs, frameMs, playerX, playerZ, inMatch, menuShown) {
    var h = window['hueland'] || (window['hueland'] = { frames: 0, work: [], intervals: [] });
    h.frames++;
    h.work.push(workMs);
    h.intervals.push(frameMs);
    if (h.work.length > 4000) {
      h.work.splice(0, 2000);
      h.intervals.splice(0, 2000);
    }
    h.player = [playerX, playerZ];
    h.inMatch = !!inMatch;
    if (menuShown && h.menuShownAt === undefined) h.menuShownAt = performance.now();
  },

  // What the screen shows, when it changed: controls by name with their rectangles in the
  // page's client pixels, game seconds, whether a match runs or the menu shows, the field being
  // edited (Frontend::screenJson).
  hlweb_screen_report: function (jsonPtr) {
    var h = window['hueland'] || (window['hueland'] = { frames: 0, work: [], intervals: [] });
    var screen = JSON.parse(UTF8ToString(jsonPtr));
    h.screen = screen;
    h.controls = screen.controls;
  },

  // ?dumpTexts: what the UI drew in its last frame, one object per text.
  hlweb_texts_report: function (linesPtr) {
    var h = window['hueland'] || (window['hueland'] = { frames: 0, work: [], intervals: [] });
    h.texts = UTF8ToString(linesPtr).split('\n').filter(Boolean).map(function (l) { return JSON.parse(l); });
  },

  // The decimal separator of the browser's number format (its language, the phone's), or null.
  hlweb_decimal_separator__deps: ['$HL'],
  hlweb_decimal_separator: function () {
    try {
      var parts = new Intl.NumberFormat().formatToParts(1.5);
      for (var i = 0; i < parts.length; ++i)
        if (parts[i].type === 'decimal') return HL.string(parts[i].value);
    } catch (e) {}
    return 0;
  },

  // A watched match's results table, as `hueland simulate` prints it: kept in window.hueland
  // and shown over the game.
  hlweb_watch_results: function (tablePtr) {
    var h = window['hueland'] || (window['hueland'] = { frames: 0, work: [], intervals: [] });
    h.watch = UTF8ToString(tablePtr);
    var pre = document.createElement('pre');
    pre.id = 'hueland-watch';
    pre.textContent = h.watch;
    pre.style.cssText = 'position:fixed;left:0;right:0;bottom:0;margin:0;padding:8px;font:12px monospace;' +
      'color:#fff;background:rgba(0,0,0,0.75);white-space:pre;overflow:auto;z-index:10';
    document.body.appendChild(pre);
  },
});

mergeInto(LibraryManager.library, {
  // A line over the game (empty text hides it), for what the player must know: the picture is
  // lost and coming back.
  hlweb_page_status: function (textPtr) {
    var status = document.getElementById('status');
    if (!status) return;
    var text = UTF8ToString(textPtr);
    status.textContent = text;
    status.style.display = text ? 'flex' : 'none';
  },

  // The page's own controls (full screen, reminders) show over the main menu only.
  hlweb_page_menu: function (shown) {
    if (window['huelandPage']) window['huelandPage']['menu'](!!shown);
  },
  // The shape the game lays its screens out in: the page's controls take their places by it.
  hlweb_page_shape: function (wide) {
    document.documentElement.classList.toggle('wide', !!wide);
  },
});

mergeInto(LibraryManager.library, {
  // More of the frame for the tests and the benchmark: the largest game-time step any frame has
  // taken since the page loaded, whether the pause screen is up, and the smallest UI text drawn
  // (CSS pixels; 0 when none).
  hlweb_frame_state: function (largestStepMs, paused, smallestTextPx) {
    var h = window['hueland'];
    if (!h) return;
    h.maxFrameDeltaMs = largestStepMs;
    h.paused = !!paused;
    h.smallestTextPx = smallestTextPx;
  },
});
