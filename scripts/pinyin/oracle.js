// The oracle of the pinyin table's test, written in the test build only:
// for each Chinese character of GB 2312 (its GBK code in hex), the syllables
// that the npm package pinyin-match, a search engine with readings of its
// own, accepts as that character's whole reading. The candidates are every
// syllable of Mandarin (as pinyin-pro spells them, ü as v, and the lue/nue
// that some type for lüe/nüe); pinyin-match is the judge.
// Also, for names such as shortcuts have, queries made of their pinyin
// (whole, initials, mixed) and pinyin-match's verdict on each.
// Usage: node oracle.js NODE_MODULES CHARACTERS_FILE QUERIES_FILE
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, outFile, queriesFile] = process.argv.slice(2);
const { pinyin } = require(path.join(modules, 'pinyin-pro'));
const PinyinMatch = require(path.join(modules, 'pinyin-match'));
const gbk = new TextDecoder('gbk', { fatal: true });

const characters = [];
for (let lead = 0xb0; lead <= 0xf7; lead++)
  for (let trail = 0xa1; trail <= 0xfe; trail++) {
    let ch;
    try { ch = gbk.decode(Buffer.from([lead, trail])); } catch (e) { continue; }
    if (/\p{Script=Han}/u.test(ch)) characters.push([lead, trail, ch]);
  }
const syllables = new Set(['lue', 'nue']);
for (const [, , ch] of characters)
  for (const s of pinyin(ch, { toneType: 'none', multiple: true, type: 'array', v: true })) syllables.add(s);
const letters = 'abcdefghijklmnopqrstuvwxyz'.split('');
let out = '';
for (const [lead, trail, ch] of characters) {
  // A whole syllable is accepted only where its first letter is.
  const first = letters.filter(l => PinyinMatch.match(ch, l));
  const accepted = [...syllables].filter(s => first.includes(s[0]) && PinyinMatch.match(ch, s)).sort();
  out += lead.toString(16) + trail.toString(16) + '\t' + accepted.join(',') + '\n';
}
fs.writeFileSync(outFile, out);

const names = ['记事本', '计算器', '画图', '微信', '网易云音乐', 'QQ音乐', '重庆地图', '中国银行', '银行卡',
  '音乐播放器', '长城宽带', '打开下载文件夹', '关机', '锁定计算机', '回收站', '百度一下', 'Word 2016 文档',
  '系统设置', '绿色软件', '女排比赛', '略读笔记', '行程单', '乐谱', '会计报表', '朝阳区地图', '单位通讯录'];
let queries = '';
const readings = ch => /\p{Script=Han}/u.test(ch) ? pinyin(ch, { toneType: 'none', type: 'array', v: true })[0] : ch.toLowerCase();
for (const name of names) {
  const chars = [...name].filter(c => c !== ' ');
  const made = new Set();
  for (let i = 0; i < chars.length; i++)
    for (let j = i + 1; j <= Math.min(chars.length, i + 4); j++) {
      const part = chars.slice(i, j).map(readings);
      made.add(part.join(''));
      made.add(part.map(p => p[0]).join(''));
      made.add(part[0] + part.slice(1).map(p => p[0]).join(''));
      made.add(part.slice(0, -1).join('') + part[part.length - 1].slice(0, 2));
    }
  for (const wrong of ['zzz', 'xq', 'qqq', 'a1', 'jsbx']) made.add(wrong);
  for (const query of made) queries += `${name}\t${query}\t${PinyinMatch.match(name, query) === false ? 0 : 1}\n`;
}
fs.writeFileSync(queriesFile, queries);
