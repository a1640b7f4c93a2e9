// Writes the lunar date of every day from 1901-01-01 to 2100-12-31 as the
// npm package lunar-javascript computes it, one line a day:
// "YYYYMMDD lunarYear lunarMonth lunarDay", the month negative when leap.
// The test of our own conversion compares every line.
// Usage: node lunar-oracle.js NODE_MODULES OUT_FILE
'use strict';
const fs = require('fs');
const path = require('path');
const [modules, out] = process.argv.slice(2);
const { Solar } = require(path.join(modules, 'lunar-javascript'));
const lines = [];
for (let t = Date.UTC(1901, 0, 1); t <= Date.UTC(2100, 11, 31); t += 86400000) {
  const d = new Date(t);
  const y = d.getUTCFullYear(), m = d.getUTCMonth() + 1, day = d.getUTCDate();
  const lunar = Solar.fromYmd(y, m, day).getLunar();
  lines.push(`${y * 10000 + m * 100 + day} ${lunar.getYear()} ${lunar.getMonth()} ${lunar.getDay()}`);
}
fs.writeFileSync(out, lines.join('\n') + '\n');
