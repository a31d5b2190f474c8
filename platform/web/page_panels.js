// The panel area beside the lesson's picture, and the notes of today's facts
// in it.

(function (page) {
  'use strict';
  var options = page.options;

  // One area, #panels, for everything that stands beside the lesson's
  // picture: beside it where the screen is wide, under it otherwise, never
  // over it; fit() gives it its room. It comes after the text mirror in the
  // document, so that a screen reader reads the screen's text first. It
  // never takes the focus from the canvas (a click in it gives the focus
  // back) nor a key (every key goes to the lesson, as anywhere on the page).
  // Each feature puts its own section (an element inside #panels) in it; the
  // notes of today's facts (#note) are the first. A feature uses it through
  // MorvalixPage.panels:
  //   panels.claim(section)        the section will show things: from now on
  //                                the area keeps room for it (even while it
  //                                is hidden, so that the picture does not
  //                                move from wait to wait)
  //   panels.show(section, shown)  shows or hides the section (its `hidden`)
  //   panels.area                  the element #panels
  // Sections stand in the order of the document, one under the other; the
  // area scrolls when they are taller than it.
  var panelArea = document.getElementById('panels');
  var claimed = [];
  function panelsWanted() {
    return claimed.length > 0;
  }
  var panels = {
    area: panelArea,
    claim: function (section) {
      if (claimed.indexOf(section) >= 0) return;
      claimed.push(section);
      page.fit();
    },
    show: function (section, shown) {
      section.hidden = !shown;
    },
  };
  // A section's own controls (the results' heading, name field and buttons)
  // keep the focus they are given; anywhere else in the area gives it back.
  function panelControl(target) {
    return !!(target && target.closest && target.closest('input, textarea, select, button, [tabindex]'));
  }
  panelArea.addEventListener('focusin', function (event) {
    if (!panelControl(event.target)) page.focusCanvas();
  });
  panelArea.addEventListener('pointerup', function (event) {
    if (!panelControl(event.target)) page.focusCanvas();
  });

  // --- the notes of today's facts (#note) ------------------------------------
  // At every key wait web_host.cpp hands over the notes of what is on the
  // screen (the pupils' text, one note a line): the section shows them under
  // its heading, and at a wait without a note it is empty and takes no room.
  // On the title screen the start notice stands above them. The section is a
  // polite live region, read after the screen's text. #notes=off leaves the
  // area out: the lesson as it was in 1992.
  var noteSection = document.getElementById('note');
  var noteHeading = '';  // kNoteHeading, from web_host.cpp
  var noteShown = '';
  function showNotes(start, notes) {
    if (!options.notes) return;
    var shown = start + '\u0000' + notes;
    if (shown === noteShown) return;
    noteShown = shown;
    while (noteSection.firstChild) noteSection.removeChild(noteSection.firstChild);
    if (!start && !notes) return;
    var heading = document.createElement('h2');
    heading.textContent = noteHeading;
    noteSection.appendChild(heading);
    if (start) {
      var notice = document.createElement('p');
      notice.className = 'start';
      notice.textContent = start;
      noteSection.appendChild(notice);
    }
    if (notes) {
      var list = document.createElement('div');
      list.className = 'notes';
      notes.split('\n').forEach(function (line) {
        var p = document.createElement('p');
        p.textContent = line;
        list.appendChild(p);
      });
      noteSection.appendChild(list);
    }
    panelArea.scrollTop = 0;
  }
  function setNoteHeading(text) {
    noteHeading = text;
  }
  if (options.notes) {
    panels.show(noteSection, true);
    panels.claim(noteSection);
  }

  page.panels = panels;
  // page_fit.js keeps the area's room once a section is claimed.
  page.panelsWanted = panelsWanted;
  page.notes = showNotes;
  page.noteHeading = setNoteHeading;
})(MorvalixPage);
