#!/usr/bin/env node
// Validates the client's GraphQL documents against the school API schema.
//
//   node tools/validate_graphql.mjs [project-root]
//
// Reads devserver/schema/schema.graphql, every operation in app/api/operations/
// (one named operation per file, file name = operation name) and every fragment in
// app/api/operations/fragments/ (one fragment per file, file name = fragment name).
// Each operation is validated together with the fragments it spreads, directly or
// through other fragments, exactly as the client sends it. On top of the GraphQL
// rules it checks the catalogue's shape (counts, names, root fields) and that every
// object the normalised cache identifies carries its key and __typename.
// Prints one summary line; exits non-zero on any error.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const EXPECTED = { queries: 66, mutations: 107, fragments: 28 };

// Operations with more than one root field; all others have exactly one.
const ROOT_FIELDS = {
  ClassroomMe: ['me', 'signedOutReason'],
  ClassroomUpcomingDays: ['d1', 'd2', 'd3', 'd4', 'd5', 'd6', 'd7'],
};

// Cache identity by a field other than `id`.
const IDENTITY = { School: 'code', MyDay: 'date' };

// The one fragment whose name does not end in "Fields".
const FRAGMENT_NAME_EXCEPTIONS = new Set(['ClassroomLoginResult']);

const scriptDir = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(process.argv[2] || path.join(scriptDir, '..'));

let graphql;
try {
  graphql = await import('graphql');
} catch (e) {
  console.error('graphql_documents: the npm package "graphql" is not installed in tools/node_modules '
    + `(${e.code || e.message}). Run ./run setup.`);
  process.exit(2);
}
const { buildSchema, parse, validate, Kind, getNamedType, isObjectType, isCompositeType } = graphql;

const errors = [];
const fail = (where, message) => errors.push(`${where}: ${message}`);
const rel = (p) => path.relative(root, p);

function readGraphqlFiles(dir) {
  if (!fs.existsSync(dir)) {
    fail(rel(dir), 'directory missing');
    return [];
  }
  return fs.readdirSync(dir)
    .filter((f) => f.endsWith('.graphql'))
    .sort()
    .map((f) => ({ file: path.join(dir, f), name: f.slice(0, -'.graphql'.length) }));
}

function parseFile({ file }) {
  try {
    return parse(fs.readFileSync(file, 'utf8'));
  } catch (e) {
    fail(rel(file), `syntax: ${e.message}`);
    return null;
  }
}

// --- schema -----------------------------------------------------------------
const schemaFile = path.join(root, 'devserver/schema/schema.graphql');
let schema;
try {
  schema = buildSchema(fs.readFileSync(schemaFile, 'utf8'));
} catch (e) {
  console.error(`${rel(schemaFile)}: ${e.message}`);
  console.error('graphql_documents: FAILED (schema does not build)');
  process.exit(1);
}

// --- fragments ----------------------------------------------------------------
const opsDir = path.join(root, 'app/api/operations');
const fragments = new Map(); // name -> { def, file }
for (const entry of readGraphqlFiles(path.join(opsDir, 'fragments'))) {
  const doc = parseFile(entry);
  if (!doc) continue;
  const where = rel(entry.file);
  if (doc.definitions.length !== 1 || doc.definitions[0].kind !== Kind.FRAGMENT_DEFINITION) {
    fail(where, 'must hold exactly one fragment definition');
    continue;
  }
  const def = doc.definitions[0];
  if (def.name.value !== entry.name) fail(where, `fragment ${def.name.value} must live in ${def.name.value}.graphql`);
  if (!def.name.value.endsWith('Fields') && !FRAGMENT_NAME_EXCEPTIONS.has(def.name.value)) {
    fail(where, `fragment name ${def.name.value} must end in "Fields"`);
  }
  fragments.set(def.name.value, { def, file: entry.file });
}

// --- operations ---------------------------------------------------------------
const operations = new Map(); // name -> { def, file }
for (const entry of readGraphqlFiles(opsDir)) {
  const doc = parseFile(entry);
  if (!doc) continue;
  const where = rel(entry.file);
  if (doc.definitions.length !== 1 || doc.definitions[0].kind !== Kind.OPERATION_DEFINITION) {
    fail(where, 'must hold exactly one operation definition (fragments go to fragments/)');
    continue;
  }
  const def = doc.definitions[0];
  if (!def.name) {
    fail(where, 'operation must be named');
    continue;
  }
  const name = def.name.value;
  if (name !== entry.name) fail(where, `operation ${name} must live in ${name}.graphql`);
  if (!/^Classroom[A-Z]\w*$/.test(name)) fail(where, `operation name ${name} must be "Classroom" + action`);
  if (def.operation !== 'query' && def.operation !== 'mutation') fail(where, `unexpected ${def.operation}`);
  if (fragments.has(name)) fail(where, `name ${name} is also a fragment`);
  if (operations.has(name)) fail(where, `duplicate operation ${name}`);
  operations.set(name, { def, file: entry.file });
}

// Fragments spread by a selection set, transitively; unknown names are reported.
function spreadsOf(node, where, seen = new Set()) {
  const visit = (n) => {
    if (!n || typeof n !== 'object') return;
    if (Array.isArray(n)) return n.forEach(visit);
    if (n.kind === Kind.FRAGMENT_SPREAD) {
      const name = n.name.value;
      if (seen.has(name)) return;
      seen.add(name);
      const frag = fragments.get(name);
      if (!frag) fail(where, `spreads unknown fragment ${name} (expected fragments/${name}.graphql)`);
      else visit(frag.def.selectionSet);
      return;
    }
    for (const key of ['selectionSet', 'selections']) if (n[key]) visit(n[key]);
  };
  visit(node);
  return seen;
}

// All fields of a selection set on one type, through spreads and inline fragments,
// grouped by response key so that a field selected in several fragments is checked
// as the merged selection the server answers.
function collectFields(selections, out = new Map()) {
  for (const sel of selections) {
    if (sel.kind === Kind.FIELD) {
      const key = sel.alias ? sel.alias.value : sel.name.value;
      if (!out.has(key)) out.set(key, []);
      out.get(key).push(sel);
    } else if (sel.kind === Kind.INLINE_FRAGMENT) {
      collectFields(sel.selectionSet.selections, out);
    } else if (sel.kind === Kind.FRAGMENT_SPREAD) {
      const frag = fragments.get(sel.name.value);
      if (frag) collectFields(frag.def.selectionSet.selections, out);
    }
  }
  return out;
}

// Every object that the normalised cache keys must bring its key and __typename.
function checkIdentity(type, selections, where, trail, isRoot) {
  const fields = collectFields(selections);
  if (!isRoot && isObjectType(type)) {
    const key = IDENTITY[type.name] || (type.getFields().id ? 'id' : null);
    if (key) {
      const names = new Set([...fields.values()].map((nodes) => nodes[0].name.value));
      for (const need of [key, '__typename']) {
        if (!names.has(need)) fail(where, `${trail} (${type.name}) must select ${need} for the cache`);
      }
    }
  }
  for (const [respKey, nodes] of fields) {
    const sub = nodes.flatMap((n) => (n.selectionSet ? n.selectionSet.selections : []));
    if (sub.length === 0 || !isCompositeType(type) || !type.getFields) continue;
    const def = type.getFields()[nodes[0].name.value];
    if (!def) continue; // reported by validate()
    checkIdentity(getNamedType(def.type), sub, where, `${trail}.${respKey}`, false);
  }
}

const used = new Set();
let queries = 0;
let mutations = 0;
for (const [name, { def, file }] of operations) {
  const where = rel(file);
  if (def.operation === 'query') queries += 1;
  if (def.operation === 'mutation') mutations += 1;

  const needed = spreadsOf(def.selectionSet, where);
  needed.forEach((n) => used.add(n));
  const document = {
    kind: Kind.DOCUMENT,
    definitions: [def, ...[...needed].filter((n) => fragments.has(n)).map((n) => fragments.get(n).def)],
  };
  for (const e of validate(schema, document)) {
    const loc = e.locations && e.locations[0] ? ` (line ${e.locations[0].line})` : '';
    fail(where, e.message + loc);
  }

  const rootFields = def.selectionSet.selections.map((s) => (s.kind === Kind.FIELD ? (s.alias || s.name).value : `<${s.kind}>`));
  const expected = ROOT_FIELDS[name];
  if (expected) {
    if (rootFields.join(',') !== expected.join(',')) {
      fail(where, `root fields ${rootFields.join(', ')}; expected ${expected.join(', ')}`);
    }
  } else if (rootFields.length !== 1) {
    fail(where, `must have exactly one root field, has ${rootFields.length}`);
  }

  const rootType = def.operation === 'mutation' ? schema.getMutationType() : schema.getQueryType();
  if (rootType) checkIdentity(rootType, def.selectionSet.selections, where, name, true);
}

for (const [name, { file }] of fragments) {
  if (!used.has(name)) fail(rel(file), `fragment ${name} is spread by no operation`);
}

const counts = { queries, mutations, fragments: fragments.size };
for (const [what, n] of Object.entries(EXPECTED)) {
  if (counts[what] !== n) fail('catalogue', `${counts[what]} ${what}, expected ${n}`);
}

const summary = `${operations.size} operations (${queries} queries, ${mutations} mutations), ${fragments.size} fragments`;
if (errors.length > 0) {
  for (const e of errors) console.error(e);
  console.error(`graphql_documents: FAILED, ${errors.length} error(s); ${summary}`);
  process.exit(1);
}
console.log(`graphql_documents: OK, ${summary} valid against devserver/schema/schema.graphql`);
