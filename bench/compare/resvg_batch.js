// Renders every SVG file named on stdin (one path a line) with resvg-js in
// this one process, each fitted to the width given as the first argument,
// and writes OUTDIR/NAME.png. Prints "rendered N failed M" at the end.
'use strict';
const fs = require('fs');
const path = require('path');
const { Resvg } = require('@resvg/resvg-js');

const width = Number(process.argv[2]);
const outDir = process.argv[3];
const files = fs.readFileSync(0, 'utf8').split('\n').filter(Boolean);
let rendered = 0;
let failed = 0;
for (const file of files) {
  try {
    const resvg = new Resvg(fs.readFileSync(file), {
      fitTo: { mode: 'width', value: width },
      font: { loadSystemFonts: false },
    });
    const png = resvg.render().asPng();
    fs.writeFileSync(path.join(outDir, path.basename(file, '.svg') + '.png'), png);
    rendered++;
  } catch (e) {
    failed++;
  }
}
console.log(`rendered ${rendered} failed ${failed}`);
