// Ours against LiteRT.js on the shipped .tflite files, one thread each, on one pinned core,
// over several rounds; prints the ratios (ours / LiteRT.js) beside the goals.
//   node benchmarks/litert/compare.mjs [--build build/release] [--rounds 3] [--core N] [--pairs 20]
//                                      [--model FILE.tflite [--goal 0.20]]
// Both sides run in processes pinned to the same core and kept warm for a round (ours: the
// benchmark binary's --serve=MODEL; the peer: peer.mjs's serve mode after 300 warm-up runs),
// new ones each round, and time batches on request, one side at a time.
// The verdict (and the exit status): the median, over all rounds, of PAIR ratios. A pair is
// one batch of ours and one of the peer's of about 25 ms each, taken back to back (which
// goes first alternates), and its ratio is ours / the peer's per-run time. Both halves of a
// pair meet the same machine, so the vCPU's own drift (seconds long, up to 2x here, on a
// quiet core) cancels out of each ratio instead of landing on one side.
// Printed beside it, not the verdict: the earlier statistic, each side's ten consecutive
// batches of about 0.1 s (ours then the peer's, or the other way round), ratio of the two
// medians (over the rounds, the median of each side's round medians), whose halves are
// taken a second or more apart; and each side's fastest 0.1 s batch.
// The peer (npm @litertjs/core, pinned below) is installed into the build folder on the
// first run; the build and the tests never fetch it.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { median, pairRatios, quartiles, runsFor, server } from '../ekyc_sdk/batch_pairs.mjs';

const PEER_VERSION = '2.5.3';
const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs, []));
const build = path.resolve(root, args.build ?? 'build/release');
const rounds = Number(args.rounds ?? 3);
const pairs = Number(args.pairs ?? 20);
// The last core this process may run on, unless told.
const core = args.core ?? String(os.availableParallelism() - 1);
const oursBinary = path.join(build, 'benchmarks/ekyc_sdk/ekyc_sdk_benchmarks');
if (!fs.existsSync(oursBinary)) throw new Error(`${oursBinary} is missing: build the release preset first`);

const peerDir = path.join(build, 'litert-peer');
const installed = path.join(peerDir, 'node_modules/@litertjs/core/package.json');
if (!fs.existsSync(installed) || JSON.parse(fs.readFileSync(installed, 'utf8')).version !== PEER_VERSION) {
  fs.mkdirSync(peerDir, { recursive: true });
  console.log(`installing @litertjs/core@${PEER_VERSION} into ${peerDir}`);
  execFileSync('npm', ['install', '--prefix', peerDir, '--no-audit', '--no-fund', '--no-save',
                       `@litertjs/core@${PEER_VERSION}`], { stdio: 'inherit' });
}

const shipped = [
  { name: 'detector', file: 'face_detection_back.tflite', goal: 0.25 },
  { name: 'card_classifier', file: 'cardliveness_mymodel_12_mobilenetv2_26classes_finger_spotlight_04042022_1553.tflite', goal: 0.20 },
  { name: 'liveness_classifier', file: 'Faceliveness_mobilenetv2_0.25_mymodel_3_train_01042022_export_01042022.tflite', goal: 0.20 },
];
// --model FILE.tflite [--goal G]: that file alone (a model before it ships), against the goal given
// (0.20 unless told).
const models = args.model
  ? [{ name: path.basename(args.model, '.tflite'), serve: path.resolve(args.model), path: path.resolve(args.model),
       goal: Number(args.goal ?? 0.20) }]
  : shipped.map((m) => ({ ...m, serve: m.name, path: path.join(root, 'assets/models', m.file) }));

console.log(`core ${core}, ${rounds} rounds of ${pairs} pairs, ours and LiteRT.js ${PEER_VERSION}, 1 thread each`);
// Fresh processes for each model in each round, kept warm for that round: one process's
// speed can differ from the next one's for the whole of its life (most of all the peer's),
// so the rounds' pairs come from as many process pairs.
async function startSides(model) {
  const ours = server(core, oursBinary, [`--serve=${model.serve}`]);
  const peer = server(core, process.execPath, ['--experimental-wasm-relaxed-simd', path.join(here, 'peer.mjs'), peerDir,
                                               model.path, '300', 'serve']);
  await ours.batch(await runsFor(ours, 300));  // warm-up, as the peer's 300 runs
  const sides = { ours, peer };
  const pairRuns = { ours: await runsFor(ours, 25), peer: await runsFor(peer, 25) };
  const blockRuns = { ours: await runsFor(ours, 100), peer: await runsFor(peer, 100) };
  return { sides, pairRuns, blockRuns };
}

const results = models.map((model) => ({ ...model, pairs: [], cpuPairs: [], roundPairs: [],
                                         blocks: { ours: [], peer: [] }, fastest: { ours: Infinity, peer: Infinity } }));
for (let round = 1; round <= rounds; ++round) {
  for (const r of results) {
    Object.assign(r, await startSides(r));
    // The earlier statistic: ten batches of one side, then ten of the other.
    const order = round % 2 ? ['ours', 'peer'] : ['peer', 'ours'];
    const medians = {};
    for (const who of order) {
      const batches = [];
      for (let b = 0; b < 10; ++b) batches.push((await r.sides[who].batch(r.blockRuns[who])).ms);
      medians[who] = median(batches);
      r.blocks[who].push(medians[who]);
      r.fastest[who] = Math.min(r.fastest[who], ...batches);
    }
    // The verdict's pairs.
    const { wall: ratios, cpu } = await pairRatios(r.sides.ours, r.sides.peer, r.pairRuns.ours, r.pairRuns.peer, pairs,
                                                   round);
    r.pairs.push(...ratios);
    r.cpuPairs.push(...cpu);
    r.roundPairs.push(median(ratios));
    console.log(`  round ${round} ${r.name.padEnd(20)} pairs: median ratio ${median(ratios).toFixed(3)} ` +
                `(range ${Math.min(...ratios).toFixed(3)}-${Math.max(...ratios).toFixed(3)}); ` +
                `ten batches each: ours ${medians.ours.toFixed(3)} ms, LiteRT.js ${medians.peer.toFixed(3)} ms, ` +
                `ratio ${(medians.ours / medians.peer).toFixed(3)}`);
    r.sides.ours.close();
    r.sides.peer.close();
  }
}

console.log(`\nverdict: median of all ${rounds * pairs} pair ratios (wall time; processor time beside it);`);
console.log('"ten batches": median of each side\'s round medians, ratio (the earlier statistic, not the verdict);');
console.log('"fastest": each side\'s fastest 0.1 s batch over all rounds (not the verdict)');
console.log('| model | pair ratio (processor time) | quartiles | per-round pair medians | ten batches: ours / LiteRT.js ms = ratio | fastest: ours / LiteRT.js ms = ratio | goal |');
console.log('|---|---|---|---|---|---|---|');
let met = true;
for (const r of results) {
  const verdict = median(r.pairs);
  const ok = verdict <= r.goal;
  met &&= ok;
  const [q1, q3] = quartiles(r.pairs);
  const oursMs = median(r.blocks.ours);
  const peerMs = median(r.blocks.peer);
  console.log(`| ${r.name} | ${verdict.toFixed(3)} (${median(r.cpuPairs).toFixed(3)}) | ${q1.toFixed(3)}-${q3.toFixed(3)} | ` +
              `${r.roundPairs.map((v) => v.toFixed(3)).join(', ')} | ${oursMs.toFixed(3)} / ${peerMs.toFixed(3)} = ` +
              `${(oursMs / peerMs).toFixed(3)} | ${r.fastest.ours.toFixed(3)} / ${r.fastest.peer.toFixed(3)} = ` +
              `${(r.fastest.ours / r.fastest.peer).toFixed(3)} | ≤ ${r.goal} ${ok ? 'met' : 'NOT met'} |`);
}
process.exitCode = met ? 0 : 1;
