// The busy-core case, paired: each shipped model's two-thread interpreter with every
// thread held on one core, against its one-thread interpreter on that same core.
//   node benchmarks/ekyc_sdk/busy_core.mjs [--build build/release] [--cores 13,14] [--rounds 3] [--pairs 20]
// Both run in long-lived processes (the benchmark binary's --serve=MODEL/threads:2, started
// on both cores and then held on the first, and --serve=MODEL on the first alone) and time
// batches of about 25 ms on request, back to back in pairs. The figure (and the exit
// status): the median pair ratio, two threads / one thread, against the goal of 1.5.
// BM_InvokeOnOneCore times the two cases one after the other instead, so the machine's
// drift between them moves its ratio both ways.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { median, pairRatios, quartiles, runsFor, server } from './batch_pairs.mjs';

const GOAL = 1.5;
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const args = Object.fromEntries(process.argv.slice(2).reduce((pairs, arg, i, all) =>
  arg.startsWith('--') ? [...pairs, [arg.slice(2), all[i + 1]]] : pairs, []));
const binary = path.join(path.resolve(root, args.build ?? 'build/release'), 'benchmarks/ekyc_sdk/ekyc_sdk_benchmarks');
if (!fs.existsSync(binary)) throw new Error(`${binary} is missing: build the release preset first`);
const cores = args.cores ?? '13,14';
const first = cores.split(/[,-]/)[0];
if (first === cores) throw new Error('give two cores or more (--cores A,B): the two threads are made on free cores');
const rounds = Number(args.rounds ?? 3);
const pairs = Number(args.pairs ?? 20);

console.log(`two threads held on core ${first} against one thread there, ${rounds} rounds of ${pairs} pairs`);
console.log('| model | two threads / one thread (processor time) | quartiles | per-round medians | goal |');
console.log('|---|---|---|---|---|');
let met = true;
for (const model of ['detector', 'card_classifier', 'liveness_classifier']) {
  const two = server(cores, binary, [`--serve=${model}/threads:2`]);
  const one = server(first, binary, [`--serve=${model}`]);
  await two.batch(await runsFor(two, 300));
  await one.batch(await runsFor(one, 300));
  const runs = { two: await runsFor(two, 25), one: await runsFor(one, 25) };
  const all = { wall: [], cpu: [] };
  const perRound = [];
  for (let round = 0; round < rounds; ++round) {
    const { wall, cpu } = await pairRatios(two, one, runs.two, runs.one, pairs, round);
    all.wall.push(...wall);
    all.cpu.push(...cpu);
    perRound.push(median(wall));
  }
  two.close();
  one.close();
  const ratio = median(all.wall);
  const ok = ratio <= GOAL;
  met &&= ok;
  const [q1, q3] = quartiles(all.wall);
  console.log(`| ${model} | ${ratio.toFixed(3)} (${median(all.cpu).toFixed(3)}) | ${q1.toFixed(3)}-${q3.toFixed(3)} | ` +
              `${perRound.map((v) => v.toFixed(3)).join(', ')} | ≤ ${GOAL} ${ok ? 'met' : 'NOT met'} |`);
}
process.exitCode = met ? 0 : 1;
