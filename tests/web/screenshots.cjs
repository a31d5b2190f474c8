// Pictures of the page as pupils meet it, for looking at by hand (not a
// test): node tests/web/screenshots.cjs OUT_DIR, with the variables that
// run.sh sets. Each shot is taken at the first question of the lesson.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const support = require('./support.cjs');

// A Chromebook's 1366 x 768 leaves the page about 1366 x 650 in the browser.
const devices = [
  { name: 'chromebook-1366x650', viewport: { width: 1366, height: 650 }, ratio: 1, touch: false },
  { name: 'chromebook-1366x650-notes-off', viewport: { width: 1366, height: 650 }, ratio: 1, touch: false, fragment: '&notes=off' },
  { name: 'tablet-1280x800', viewport: { width: 1280, height: 800 }, ratio: 1, touch: true },
  { name: 'laptop-1366x768', viewport: { width: 1366, height: 768 }, ratio: 1, touch: false },
  { name: 'desktop-1920x1080', viewport: { width: 1920, height: 1080 }, ratio: 1, touch: false },
  { name: 'tablet-1024x768', viewport: { width: 1024, height: 768 }, ratio: 2, touch: true },
  { name: 'tablet-768x1024', viewport: { width: 768, height: 1024 }, ratio: 2, touch: true },
  { name: 'phone-390x844', viewport: { width: 390, height: 844 }, ratio: 3, touch: true },
  { name: 'phone-844x390', viewport: { width: 844, height: 390 }, ratio: 3, touch: true },
];

(async () => {
  const out = process.argv[2];
  fs.mkdirSync(out, { recursive: true });
  const browser = await support.launch();
  for (const d of devices) {
    const context = await browser.newContext({
      viewport: d.viewport, deviceScaleFactor: d.ratio, hasTouch: d.touch, isMobile: d.touch,
    });
    const page = await context.newPage();
    const { guard } = support.watch(page);
    await guard(page.goto(support.pageUrl(`#instant${d.fragment || ''}`)));
    await support.reach(page, guard, 1);
    await page.keyboard.press('Enter');
    await support.reach(page, guard, 2);
    await page.screenshot({ path: path.join(out, `${d.name}.png`) });
    await context.close();
  }
  await browser.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
