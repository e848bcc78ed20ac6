// Renders a ZPL file to PNG: zpl_render.cjs OUT.png IN.zpl widthMm heightMm dotsPerMm
const path = process.argv[2];
// Node 18 (Debian 12) has WebCrypto only as a module.
if (!globalThis.crypto) globalThis.crypto = require('crypto').webcrypto;
const { ready } = require(process.env.TAGMARO_ORACLES + '/zpl-renderer-js');
const fs = require('fs');
(async () => {
  const { api } = await ready;
  const zpl = fs.readFileSync(process.argv[3], 'latin1');
  const b64 = await api.zplToBase64Async(zpl, Number(process.argv[4]), Number(process.argv[5]), Number(process.argv[6]));
  fs.writeFileSync(path, Buffer.from(b64, 'base64'));
  process.exit(0);
})().catch(e => { console.error(String(e)); process.exit(1); });
