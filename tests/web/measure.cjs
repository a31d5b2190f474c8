// Figures of the page, measured by hand (never a test): size, time to the
// title screen, CPU while waiting for a key, the whole lesson with #instant
// against the native replay. node tests/web/measure.cjs, with the variables
// that run.sh sets.
'use strict';
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const support = require('./support.cjs');

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// CPU seconds of all descendants of a process (Chromium's processes are
// this program's children).
function cpuSeconds(rootPid) {
  const tick = 100;
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(name), { parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
    } catch (e) {
      // gone meanwhile
    }
  }
  let total = 0;
  const visit = (pid) => {
    const entry = children.get(pid);
    if (entry && pid !== rootPid) total += entry.cpu;
    for (const [child, info] of children) if (info.parent === pid) visit(child);
  };
  visit(rootPid);
  return total;
}

(async () => {
  const page = support.env('MORVALIX_PAGE');
  const bytes = fs.readFileSync(page);
  console.log(`size: ${bytes.length} bytes raw, ${zlib.gzipSync(bytes, { level: 9 }).length} bytes gzip -9`);

  const browser = await support.launch();
  // Navigation to the title screen: from the start of the navigation to the
  // first key wait, as the page's own clock counts it.
  const times = [];
  for (let i = 0; i < 11; ++i) {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const p = await context.newPage();
    const { guard } = support.watch(p);
    await guard(p.goto(support.pageUrl()));
    await support.reach(p, guard, 1);
    times.push(await p.evaluate(() => {
      const mark = performance.getEntriesByName('title', 'mark')[0];
      return mark ? mark.startTime : performance.now();
    }));
    await context.close();
  }
  console.log(`navigation to the title screen: median ${median(times).toFixed(1)} ms of ${times.length} (${times.map((t) => t.toFixed(0)).join(' ')})`);

  // CPU while the lesson waits for a key for 10 s, beside an empty page for
  // the same time (what Chromium itself spends).
  for (const [what, url] of [['the lesson waiting for a key', support.pageUrl()], ['an empty page', 'about:blank']]) {
    const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
    const p = await context.newPage();
    const { guard } = support.watch(p);
    await guard(p.goto(url));
    if (url !== 'about:blank') await support.reach(p, guard, 1);
    await new Promise((r) => setTimeout(r, 1000));
    const cdp = await context.newCDPSession(p);
    await cdp.send('Performance.enable');
    const metric = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      return Object.fromEntries(metrics.map((m) => [m.name, m.value]));
    };
    const before = await metric();
    const cpuBefore = cpuSeconds(process.pid);
    await new Promise((r) => setTimeout(r, 10000));
    const after = await metric();
    const cpuAfter = cpuSeconds(process.pid);
    console.log(`10 s, ${what}: renderer main thread busy ${((after.TaskDuration - before.TaskDuration) * 1000).toFixed(1)} ms, ` +
      `script ${((after.ScriptDuration - before.ScriptDuration) * 1000).toFixed(1)} ms; ` +
      `all of Chromium's processes ${((cpuAfter - cpuBefore) * 1000).toFixed(0)} ms of CPU`);
    await context.close();
  }

  // The whole lesson answered right at once, with #instant: the time the
  // lesson spent between its waits, against the native replay.
  {
    const keysPath = path.join(support.env('MORVALIX_SOURCE'), 'fuzz/corpus/keys/right-at-once');
    const keys = support.keysOf(fs.readFileSync(keysPath, 'utf8'));
    const runs = [];
    for (let run = 0; run < 3; ++run) {
      const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
      const p = await context.newPage();
      const { guard } = support.watch(p);
      await guard(p.goto(support.pageUrl('#instant')));
      for (let i = 0; i < keys.length; ++i) {
        await support.reach(p, guard, i + 1);
        await p.keyboard.press(keys[i] === '\n' ? 'Enter' : keys[i]);
      }
      const end = await support.reach(p, guard, keys.length + 1);
      if (end.state !== 'finished') throw new Error('the lesson did not finish');
      runs.push(await p.evaluate(() => MorvalixPage.busyMilliseconds()));
      await context.close();
    }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morvalix-measure-'));
    const native = [];
    for (let run = 0; run < 5; ++run) {
      const start = process.hrtime.bigint();
      execFileSync(support.env('MORVALIX_NATIVE'), ['--replay', keysPath, '--transcript', path.join(dir, 't.jsonl')]);
      native.push(Number(process.hrtime.bigint() - start) / 1e6);
    }
    fs.rmSync(dir, { recursive: true, force: true });
    const page = median(runs);
    const replay = median(native);
    console.log(`whole lesson (right at once, ${keys.length} waits) with #instant: ${page.toFixed(1)} ms of lesson time in the page ` +
      `(median of ${runs.length}); native --replay with transcript, whole process: ${replay.toFixed(1)} ms; ratio ${(page / replay).toFixed(2)}`);
  }
  // Compose against a copy, in this browser's own wasm engine, when the
  // timing page has been built beside the page
  // (cmake --build build-web --target compose_timing_simd_page).
  const timing = path.join(path.dirname(page), 'compose_timing_simd_page.html');
  if (fs.existsSync(timing)) {
    for (let run = 0; run < 3; ++run) {
      const context = await browser.newContext();
      const p = await context.newPage();
      const line = new Promise((resolve) => p.on('console', (m) => m.text().startsWith('compose') && resolve(m.text())));
      await p.goto(`file://${timing}`);
      console.log(`in the browser, wasm with SIMD: ${await line}`);
      await context.close();
    }
  }
  await browser.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
