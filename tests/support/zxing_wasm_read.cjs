// Second reader: prints format and text of each symbol zxing-wasm finds.
// usage: node zxing_wasm_read.cjs <node_modules> <image>
const path = require("path");
const fs = require("fs");
const [modules, image] = process.argv.slice(2);
const pkg = path.resolve(modules, "zxing-wasm");
const zx = require(path.join(pkg, "dist", "cjs", "reader", "index.js"));
(async () => {
  const wasmBinary = fs.readFileSync(path.join(pkg, "dist", "reader", "zxing_reader.wasm"));
  await zx.prepareZXingModule({ overrides: { wasmBinary }, fireImmediately: true });
  const results = await zx.readBarcodes(new Uint8Array(fs.readFileSync(image)),
                                        { tryHarder: true, textMode: "Plain" });
  for (const r of results) console.log(r.format + " " + r.text);
  process.exit(0);
})().catch((e) => { console.error(String(e)); process.exit(1); });
