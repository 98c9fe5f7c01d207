// One LiteRT.js (TFLite + XNNPACK in WebAssembly, CPU, one thread) timing of a .tflite
// file: `node --experimental-wasm-relaxed-simd peer.mjs PACKAGE_DIR MODEL [WARMUP] [SECONDS]`.
// Prints one JSON line: the median milliseconds per run over ten batches of about 0.1 s, in
// wall time and in the process's processor time (which a busy machine's other work does not
// inflate), and the fastest batch's.
// With `serve` in place of SECONDS it stays warm and times batches on request instead: a
// count per line on standard input, one JSON line back per batch ({"runs", "ms", "cpuMs"},
// per run), as the benchmark binary's --serve=MODEL does for ours.
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { createRequire } from 'node:module';

const [packageDir, modelPath, warmupArg, secondsArg] = process.argv.slice(2);
const warmup = Number(warmupArg ?? 300);
const seconds = Number(secondsArg ?? 1);
const wasmDir = path.join(packageDir, 'node_modules/@litertjs/core/wasm');

// The package loads its WebAssembly glue the way a browser worker would; give it that.
globalThis.self = globalThis;
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = wasmDir;
globalThis.importScripts = (url) => vm.runInThisContext(fs.readFileSync(url.toString(), 'utf8'), { filename: url.toString() });
globalThis.Module = { locateFile: (file) => path.join(wasmDir, file) };

// The package's INFO lines go to the console; the result line is all this prints.
const print = console.log.bind(console);
console.log = console.info = console.warn = () => {};
const litert = await import(path.join(packageDir, 'node_modules/@litertjs/core/dist/index.js'));
await litert.loadLiteRt(path.join(wasmDir, 'litert_wasm_internal.js'));
const model = await litert.loadAndCompile(new Uint8Array(fs.readFileSync(modelPath)),
                                          { accelerator: 'wasm', cpuOptions: { numThreads: 1 } });
const details = model.getInputDetails()[0];
const count = details.shape.reduce((a, b) => a * b, 1);
const values = new Float32Array(count);
for (let i = 0; i < count; ++i) values[i] = ((i * 7919) % 1000) / 1000;
const input = new litert.Tensor(values, Array.from(details.shape));

async function once() {
  const outputs = await model.run(input);
  for (const output of outputs) output.delete();
}
for (let i = 0; i < warmup; ++i) await once();

async function batch(runs) {
  const start = performance.now();
  const used = process.cpuUsage();
  for (let i = 0; i < runs; ++i) await once();
  const spent = process.cpuUsage(used);
  return { ms: (performance.now() - start) / runs, cpuMs: (spent.user + spent.system) / 1000 / runs };
}

if (secondsArg === 'serve') {
  const readline = await import('node:readline');
  for await (const line of readline.createInterface({ input: process.stdin })) {
    const runs = Math.min(Math.max(Math.trunc(Number(line)) || 1, 1), 1000000);
    print(JSON.stringify({ runs, ...(await batch(runs)) }));
  }
  input.delete();
  process.exit(0);
}
// Batches of about a tenth of the time each; the median batch is the figure.
let perBatch = 1;
for (let start = performance.now(); performance.now() - start < seconds * 100; ++perBatch) await once();
const wall = [];
const cpu = [];
for (let b = 0; b < 10; ++b) {
  const { ms, cpuMs } = await batch(perBatch);
  wall.push(ms);
  cpu.push(cpuMs);
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return (sorted[4] + sorted[5]) / 2;
};
// The fastest batch as well: on a shared machine it is the one least slowed by neighbours.
print(JSON.stringify({ model: path.basename(modelPath), ms: median(wall), cpuMs: median(cpu), minMs: Math.min(...wall),
                       minCpuMs: Math.min(...cpu), runs: perBatch * 10 }));
input.delete();
