// Long-lived timing processes and back-to-back pairs of their batches, shared by the
// comparison scripts. A server answers a run count with one JSON line per batch
// ({"runs", "ms", "cpuMs"}, per run): the benchmark binary's --serve=..., peer.mjs's serve mode.
import { spawn } from 'node:child_process';
import readline from 'node:readline';

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

export const quartiles = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return [sorted[Math.floor((sorted.length - 1) / 4)], sorted[Math.ceil(3 * (sorted.length - 1) / 4)]];
};

// `command` under `taskset -c cores`; batch(runs) resolves with the server's answer.
export function server(cores, command, commandArgs) {
  const child = spawn('taskset', ['-c', cores, command, ...commandArgs], { stdio: ['pipe', 'pipe', 'ignore'] });
  const waiting = [];
  const lines = readline.createInterface({ input: child.stdout });
  lines.on('line', (line) => { if (line.startsWith('{')) waiting.shift()?.resolve(JSON.parse(line)); });
  child.on('exit', (code) => { for (const w of waiting.splice(0)) w.reject(new Error(`${command} exited (${code})`)); });
  return {
    batch(runs) {
      return new Promise((resolve, reject) => { waiting.push({ resolve, reject }); child.stdin.write(`${runs}\n`); });
    },
    close() { child.stdin.end(); },
  };
}

// Runs per batch for about `ms` milliseconds, from a trial batch.
export async function runsFor(side, ms) {
  const trial = await side.batch(20);
  return Math.max(1, Math.round(ms / trial.ms));
}

// `count` pairs of one batch of `a` and one of `b`, back to back, which goes first
// alternating (from `offset`); each pair's ratio a / b of the per-run times, wall and
// processor time.
export async function pairRatios(a, b, runsA, runsB, count, offset = 0) {
  const wall = [];
  const cpu = [];
  for (let p = 0; p < count; ++p) {
    let x;
    let y;
    if ((p + offset) % 2) {
      x = await a.batch(runsA);
      y = await b.batch(runsB);
    } else {
      y = await b.batch(runsB);
      x = await a.batch(runsA);
    }
    wall.push(x.ms / y.ms);
    cpu.push(x.cpuMs / y.cpuMs);
  }
  return { wall, cpu };
}
