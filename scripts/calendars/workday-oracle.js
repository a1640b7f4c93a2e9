// Writes the verdict of the npm package chinese-days on every day of the
// years it has holiday data for, one line a day: "YYYYMMDD 1" for a working
// day, "YYYYMMDD 0" for a day off. The workday test compares every line.
// Usage: node workday-oracle.js NODE_MODULES OUT_FILE
'use strict';
const fs = require('fs');
const path = require('path');
const [modules, out] = process.argv.slice(2);
const days = require(path.join(modules, 'chinese-days'));
const data = JSON.parse(fs.readFileSync(path.join(modules, 'chinese-days', 'dist', 'chinese-days.json'), 'utf8'));
const years = [...new Set(Object.keys(data.holidays).map(d => +d.slice(0, 4)))].sort((a, b) => a - b);
const lines = [];
for (let t = Date.UTC(years[0], 0, 1); t <= Date.UTC(years[years.length - 1], 11, 31); t += 86400000) {
  const key = new Date(t).toISOString().slice(0, 10);
  lines.push(`${key.replace(/-/g, '')} ${days.isWorkday(key) ? 1 : 0}`);
}
fs.writeFileSync(out, lines.join('\n') + '\n');
