#!/usr/bin/env node
// The reference for bench_api_cache: the same two answers (cache_data.json) written to and read
// back from @apollo/client's InMemoryCache, with the same documents and the same cache rules
// (School by code, MyDay by date, Lesson never normalised, RoomPerson names never blanked,
// server-owned lists replaced whole).
//
//   node bench/apollo/cache_bench.mjs            (after ./run setup installed @apollo/client)
//
// Prints, per case, the time of one round (writeQuery then readQuery) like the C++ benchmark:
// "same" writes one answer every round, "alternating" writes answers a and b in turn.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const tools = path.join(root, 'tools');
const operations = path.join(root, 'app/api/operations');

// Production behaviour: no development-only checks and warnings inside the timed rounds.
process.env.NODE_ENV = 'production';
globalThis.__DEV__ = false;

const requireFromTools = createRequire(path.join(tools, 'package.json'));
// A package entry from tools/node_modules: as Node resolves it for tools/, else its ES module file.
async function load(name, file) {
  const pkg = name.split('/').slice(0, name.startsWith('@') ? 2 : 1).join('/');
  if (!fs.existsSync(path.join(tools, 'node_modules', pkg, 'package.json'))) {
    console.error(`cache_bench: "${pkg}" is not installed in tools/node_modules (run ./run setup)`);
    process.exit(2);
  }
  let target;
  try {
    target = requireFromTools.resolve(name);
  } catch {
    target = path.join(tools, 'node_modules', pkg, file);
  }
  return import(pathToFileURL(target).href);
}
const { InMemoryCache } = await load('@apollo/client/cache', 'cache/index.js');
const { parse } = await load('graphql', 'index.mjs');

// The document the client sends: the operation, then each fragment it spreads (transitively,
// each once, in first-spread order), as app/api/documents.cpp assembles it.
function documentFor(name) {
  const order = [];
  const seen = new Set();
  const spreads = (text) => [...text.matchAll(/\.\.\.\s*([_A-Za-z][_0-9A-Za-z]*)/g)].map((m) => m[1]).filter((n) => n !== 'on');
  const visit = (names) => {
    for (const n of names) {
      if (seen.has(n)) continue;
      seen.add(n);
      order.push(n);
      visit(spreads(fs.readFileSync(path.join(operations, 'fragments', `${n}.graphql`), 'utf8')));
    }
  };
  const text = fs.readFileSync(path.join(operations, `${name}.graphql`), 'utf8');
  visit(spreads(text));
  return parse([text, ...order.map((n) => fs.readFileSync(path.join(operations, 'fragments', `${n}.graphql`), 'utf8'))].join('\n'));
}

// Known-name rule: an empty incoming name yields the existing one, else the remembered one.
function keepKnown(existing, incoming, { storage }) {
  if (typeof incoming === 'string' && incoming.trim() !== '') {
    storage.known = incoming;
    return incoming;
  }
  if (typeof existing === 'string' && existing.trim() !== '') return existing;
  return storage.known ?? incoming;
}

function newCache() {
  return new InMemoryCache({
    typePolicies: {
      School: { keyFields: ['code'] },
      MyDay: { keyFields: ['date'] },
      Lesson: { keyFields: false },
      RoomPerson: { fields: { fullName: { merge: keepKnown }, givenName: { merge: keepKnown } } },
      Board: { fields: { pages: { merge: false } } },
      BreakoutGroup: { fields: { members: { merge: false } } },
      GroupActivity: { fields: { unassigned: { merge: false } } },
    },
  });
}

const data = JSON.parse(fs.readFileSync(path.join(here, 'cache_data.json'), 'utf8'));

function run(label, operation, answers, alternate) {
  const query = documentFor(operation);
  const cache = newCache();
  const round = (i) => {
    const answer = alternate && i % 2 ? answers.b : answers.a;
    cache.writeQuery({ query, variables: answer.variables, data: answer.data });
    const read = cache.readQuery({ query, variables: answer.variables });
    if (!read) throw new Error(`${label}: the answer does not read back`);
    return read;
  };
  for (let i = 0; i < 200; i++) round(i);  // warm-up
  // Rounds until at least a second has passed; the best of three such runs.
  let best = Infinity;
  for (let run = 0; run < 3; run++) {
    let rounds = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 1_000_000_000n) {
      round(rounds++);
      elapsed = process.hrtime.bigint() - start;
    }
    best = Math.min(best, Number(elapsed) / rounds / 1000);
  }
  console.log(`${label.padEnd(28)} ${best.toFixed(1).padStart(9)} us per round`);
}

run('apollo roster same', 'ClassroomRoster', data.roster, false);
run('apollo roster alternating', 'ClassroomRoster', data.roster, true);
run('apollo myDay same', 'ClassroomMyDay', data.myDay, false);
run('apollo myDay alternating', 'ClassroomMyDay', data.myDay, true);
