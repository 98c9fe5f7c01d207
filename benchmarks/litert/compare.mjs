// Ours against LiteRT.js on the shipped .tflite files, one thread each, on one pinned core,
// interleaved over several rounds; prints the ratios (ours / LiteRT.js) beside the goals.
// Each side is timed as ten batches of about 0.1 s: the headline (and the exit status) is
// the median batch, over the rounds' medians; the fastest batch of each side is printed
// beside it, the figure a noisy shared machine disturbs least.
//   node benchmarks/litert/compare.mjs [--build build/release] [--rounds 3] [--core N]
// The peer (npm @litertjs/core, pinned below) is installed into the build folder on the
// first run; the build and the tests never fetch it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const PEER_VERSION = '2.5.3';
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs, []));
const build = path.resolve(root, args.build ?? 'build/release');
const rounds = Number(args.rounds ?? 3);
// The last core this process may run on, unless told.
const core = args.core ?? String(os.availableParallelism() - 1);
const ours = path.join(build, 'benchmarks/ekyc_sdk/ekyc_sdk_benchmarks');
if (!fs.existsSync(ours)) throw new Error(`${ours} is missing: build the release preset first`);

const peerDir = path.join(build, 'litert-peer');
const installed = path.join(peerDir, 'node_modules/@litertjs/core/package.json');
if (!fs.existsSync(installed) || JSON.parse(fs.readFileSync(installed, 'utf8')).version !== PEER_VERSION) {
  fs.mkdirSync(peerDir, { recursive: true });
  console.log(`installing @litertjs/core@${PEER_VERSION} into ${peerDir}`);
  execFileSync('npm', ['install', '--prefix', peerDir, '--no-audit', '--no-fund', '--no-save',
                       `@litertjs/core@${PEER_VERSION}`], { stdio: 'inherit' });
}

const models = [
  { name: 'detector', file: 'face_detection_back.tflite', goal: 0.25 },
  { name: 'card_classifier', file: 'cardliveness_mymodel_12_mobilenetv2_26classes_finger_spotlight_04042022_1553.tflite', goal: 0.20 },
  { name: 'liveness_classifier', file: 'Faceliveness_mobilenetv2_0.25_mymodel_3_train_01042022_export_01042022.tflite', goal: 0.20 },
];

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

function timeOurs(model) {
  const out = execFileSync('taskset', ['-c', core, ours, `--benchmark_filter=^BM_Invoke/${model.name}/threads:1$`,
                                       '--benchmark_min_time=0.1', '--benchmark_repetitions=10',
                                       '--benchmark_format=json'],
                           { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  // The repetitions themselves, as the peer's batches (the benchmark reports milliseconds).
  const batches = JSON.parse(out).benchmarks.filter((b) => b.run_type === 'iteration');
  const wall = batches.map((b) => b.real_time);
  const cpu = batches.map((b) => b.cpu_time);
  return { ms: median(wall), cpuMs: median(cpu), minMs: Math.min(...wall), minCpuMs: Math.min(...cpu) };
}

function timePeer(model) {
  const out = execFileSync('taskset', ['-c', core, process.execPath, '--experimental-wasm-relaxed-simd',
                                       path.join(here, 'peer.mjs'), peerDir, path.join(root, 'assets/models', model.file),
                                       '300', '1'], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const { ms, cpuMs, minMs, minCpuMs } = JSON.parse(out.trim().split('\n').pop());
  return { ms, cpuMs, minMs, minCpuMs };
}

console.log(`core ${core}, ${rounds} rounds, ours and LiteRT.js ${PEER_VERSION} alternating, 1 thread each`);
const results = models.map((model) => ({ ...model, ours: [], peer: [], oursCpu: [], peerCpu: [], oursMin: [], peerMin: [] }));
for (let round = 1; round <= rounds; ++round) {
  for (const result of results) {
    // Alternate which goes first, so neither always meets a warmer or cooler core.
    const order = round % 2 ? ['ours', 'peer'] : ['peer', 'ours'];
    for (const who of order) {
      const { ms, cpuMs, minMs } = who === 'ours' ? timeOurs(result) : timePeer(result);
      result[who].push(ms);
      result[`${who}Cpu`].push(cpuMs);
      result[`${who}Min`].push(minMs);
    }
    const r = result.ours.length - 1;
    console.log(`  round ${round} ${result.name.padEnd(20)} ours ${result.ours[r].toFixed(3)} ms  ` +
                `LiteRT.js ${result.peer[r].toFixed(3)} ms  ratio ${(result.ours[r] / result.peer[r]).toFixed(3)}  ` +
                `(processor time ${result.oursCpu[r].toFixed(3)} / ${result.peerCpu[r].toFixed(3)} ms, ` +
                `ratio ${(result.oursCpu[r] / result.peerCpu[r]).toFixed(3)}; fastest batches ` +
                `${result.oursMin[r].toFixed(3)} / ${result.peerMin[r].toFixed(3)} ms, ratio ${(result.oursMin[r] / result.peerMin[r]).toFixed(3)})`);
  }
}
// The headline is wall time; processor time is beside it because on a shared machine a
// run that loses its core for a while inflates wall time only.
console.log('\nmedians over the rounds of each side\'s median batch (wall time; processor time in brackets);');
console.log('"fastest": the fastest batch of each side over all rounds, wall time (not the verdict)');
console.log('| model | ours (ms) | LiteRT.js (ms) | ratio | per-round ratios | fastest: ours / LiteRT.js = ratio | goal |');
console.log('|---|---|---|---|---|---|---|');
let met = true;
const fastest = (values) => Math.min(...values);
for (const r of results) {
  const ratio = median(r.ours) / median(r.peer);
  const cpuRatio = median(r.oursCpu) / median(r.peerCpu);
  const perRound = r.ours.map((o, i) => (o / r.peer[i]).toFixed(3)).join(', ');
  const ok = ratio <= r.goal;
  met &&= ok;
  console.log(`| ${r.name} | ${median(r.ours).toFixed(3)} (${median(r.oursCpu).toFixed(3)}) | ` +
              `${median(r.peer).toFixed(3)} (${median(r.peerCpu).toFixed(3)}) | ${ratio.toFixed(3)} (${cpuRatio.toFixed(3)}) | ` +
              `${perRound} | ${fastest(r.oursMin).toFixed(3)} / ${fastest(r.peerMin).toFixed(3)} = ` +
              `${(fastest(r.oursMin) / fastest(r.peerMin)).toFixed(3)} | ≤ ${r.goal} ${ok ? 'met' : 'NOT met'} |`);
}
process.exitCode = met ? 0 : 1;
