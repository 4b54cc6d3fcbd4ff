#!/usr/bin/env node
// Writes the media server's signalling messages as a serialized google.protobuf.FileDescriptorSet,
// for protoc --descriptor_set_in, from the npm package @livekit/protocol in tools/node_modules.
//
//   node tools/livekit_descriptors.mjs OUT.pb FILE.proto...
//
// The package is built with protoc-gen-es v1, whose generated modules (src/gen/<name>_pb.js, one
// per .proto file) carry each message's and enum's full reflection data (type names, field
// numbers, kinds, labels, oneofs, map entries, proto3 optional) rather than the serialized
// descriptor. This script loads the modules of the named files and of every file they import,
// rebuilds one FileDescriptorProto per file from that data, and checks the result: the set, read
// back by @bufbuild/protobuf, must describe every type field by field exactly as the package does,
// and the named files must be closed under their imports (well-known types aside), so that the
// C++ build can list what protoc generates. Any difference ends the script with status 1.

import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import {
  proto3,
  Timestamp,
  FileDescriptorSet,
  FileDescriptorProto,
  DescriptorProto,
  EnumDescriptorProto,
  EnumValueDescriptorProto,
  FieldDescriptorProto,
  FieldDescriptorProto_Label as Label,
  FieldDescriptorProto_Type as Type,
  FieldOptions,
  MessageOptions,
  OneofDescriptorProto,
  createRegistryFromDescriptors,
} from '@bufbuild/protobuf';

const here = path.dirname(fileURLToPath(import.meta.url));
const GEN_DIR = path.join(here, 'node_modules', '@livekit', 'protocol', 'src', 'gen');

// Well-known types that the package takes from @bufbuild/protobuf, by the file protoc knows them in.
const WELL_KNOWN = new Map([[Timestamp.typeName, { file: 'google/protobuf/timestamp.proto', type: Timestamp }]]);

function fail(message) {
  console.error(`livekit_descriptors: ${message}`);
  process.exit(1);
}

// --- Loading the generated modules -----------------------------------------------------------

function isMessageType(value) {
  return typeof value === 'function' && typeof value.typeName === 'string' && value.fields !== undefined;
}

function enumTypeOf(value) {
  if (value === null || typeof value !== 'object') return null;
  try {
    return proto3.getEnumType(value);
  } catch {
    return null;
  }
}

// file name -> { name, pkg, syntax, imports: [file names], messages: [MessageType], enums: [EnumType] }
const files = new Map();
// type name -> file name
const fileOfType = new Map();

async function loadFile(protoFile) {
  if (files.has(protoFile)) return files.get(protoFile);
  const wellKnown = [...WELL_KNOWN.values()].find((w) => w.file === protoFile);
  if (wellKnown) {
    const pkg = wellKnown.type.typeName.slice(0, wellKnown.type.typeName.lastIndexOf('.'));
    const entry = { name: protoFile, pkg, syntax: 'proto3', imports: [], messages: [wellKnown.type], enums: [] };
    files.set(protoFile, entry);
    fileOfType.set(wellKnown.type.typeName, protoFile);
    return entry;
  }
  const modulePath = path.join(GEN_DIR, protoFile.replace(/\.proto$/, '_pb.js'));
  if (!fs.existsSync(modulePath)) {
    fail(`${modulePath} is missing: run ./run setup (npm package @livekit/protocol)`);
  }
  const text = fs.readFileSync(modulePath, 'utf8');
  const header = /@generated from file (\S+) \(package ([\w.]+), syntax (\w+)\)/.exec(text);
  if (!header) fail(`${modulePath}: no "@generated from file" header`);
  if (header[1] !== protoFile) fail(`${modulePath} says it was generated from ${header[1]}`);
  if (header[3] !== 'proto3') fail(`${protoFile}: syntax ${header[3]} is not handled`);

  const entry = { name: protoFile, pkg: header[2], syntax: header[3], imports: [], messages: [], enums: [] };
  files.set(protoFile, entry);

  const mod = await import(pathToFileURL(modulePath).href);
  for (const value of Object.values(mod)) {
    if (isMessageType(value)) {
      entry.messages.push(value);
      fileOfType.set(value.typeName, protoFile);
    } else {
      const enumType = enumTypeOf(value);
      if (enumType) {
        entry.enums.push(enumType);
        fileOfType.set(enumType.typeName, protoFile);
      }
    }
  }

  // Imports: sibling modules, and well-known types from the runtime package.
  const importLine = /^import\s*\{([^}]*)\}\s*from\s*"([^"]+)";/gm;
  for (let m; (m = importLine.exec(text)) !== null; ) {
    const [, names, from] = m;
    if (from.startsWith('./')) {
      entry.imports.push(from.slice(2).replace(/_pb\.js$/, '.proto'));
    } else if (from === '@bufbuild/protobuf') {
      for (const name of names.split(',').map((s) => s.trim()).filter(Boolean)) {
        if (name === 'proto3') continue;
        const known = [...WELL_KNOWN.values()].find((w) => w.type.name === name || w.type.typeName.endsWith(`.${name}`));
        if (!known) fail(`${protoFile} imports ${name} from @bufbuild/protobuf, which this script does not map to a file`);
        entry.imports.push(known.file);
      }
    } else {
      fail(`${protoFile}: unexpected import from ${from}`);
    }
  }
  for (const dependency of entry.imports) await loadFile(dependency);
  return entry;
}

// --- Rebuilding the descriptors ----------------------------------------------------------------

// protoc's name for a map field's entry message: "kind_details" -> "KindDetailsEntry".
function mapEntryName(fieldName) {
  let out = '';
  let upper = true;
  for (const c of fieldName) {
    if (c === '_') {
      upper = true;
    } else {
      out += upper ? c.toUpperCase() : c;
      upper = false;
    }
  }
  return `${out}Entry`;
}

function referencedTypeName(typeName, file, usedFiles) {
  const owner = fileOfType.get(typeName);
  if (!owner) fail(`${file.name}: type ${typeName} is defined in no loaded file`);
  if (owner !== file.name) usedFiles.add(owner);
  return `.${typeName}`;
}

// A field (or a map entry's key/value) of kind scalar/enum/message as FieldDescriptorProto parts.
function typeParts(kind, T, file, usedFiles) {
  switch (kind) {
    case 'scalar':
      return { type: T };  // ScalarType numbers are FieldDescriptorProto.Type numbers
    case 'enum':
      return { type: Type.ENUM, typeName: referencedTypeName(T.typeName, file, usedFiles) };
    case 'message':
      return { type: Type.MESSAGE, typeName: referencedTypeName(T.typeName, file, usedFiles) };
    default:
      fail(`${file.name}: unexpected field kind ${kind}`);
  }
}

function buildMessage(messageType, file, usedFiles) {
  const shortName = messageType.typeName.slice(messageType.typeName.lastIndexOf('.') + 1);
  const message = new DescriptorProto({ name: shortName });
  const realOneofs = [];
  const syntheticOneofs = [];
  const fields = messageType.fields.list();
  for (const f of fields) {
    if (f.req || f.delimited || f.default !== undefined) fail(`${messageType.typeName}.${f.name}: not a proto3 field`);
    const field = new FieldDescriptorProto({
      name: f.name,
      number: f.no,
      label: f.repeated ? Label.REPEATED : Label.OPTIONAL,
    });
    if (f.kind === 'map') {
      const entryName = mapEntryName(f.name);
      const value = typeParts(f.V.kind, f.V.T, file, usedFiles);
      message.nestedType.push(new DescriptorProto({
        name: entryName,
        field: [
          new FieldDescriptorProto({ name: 'key', number: 1, label: Label.OPTIONAL, type: f.K }),
          new FieldDescriptorProto({ name: 'value', number: 2, label: Label.OPTIONAL, ...value }),
        ],
        options: new MessageOptions({ mapEntry: true }),
      }));
      field.label = Label.REPEATED;
      field.type = Type.MESSAGE;
      field.typeName = `.${messageType.typeName}.${entryName}`;
    } else {
      Object.assign(field, typeParts(f.kind, f.T, file, usedFiles));
      if (f.repeated && f.kind !== 'message' && !f.packed) field.options = new FieldOptions({ packed: false });
    }
    if (f.oneof) {
      let index = realOneofs.indexOf(f.oneof.name);
      if (index < 0) index = realOneofs.push(f.oneof.name) - 1;
      field.oneofIndex = index;
    } else if (f.opt) {
      field.proto3Optional = true;
      syntheticOneofs.push(field);
    }
    message.field.push(field);
  }
  // Synthetic oneofs of proto3 optional fields come after the real ones, one per field.
  for (const name of realOneofs) message.oneofDecl.push(new OneofDescriptorProto({ name }));
  for (const field of syntheticOneofs) {
    let name = `_${field.name}`;
    while (realOneofs.includes(name) || message.oneofDecl.some((o) => o.name === name)) name = `X${name}`;
    field.oneofIndex = message.oneofDecl.push(new OneofDescriptorProto({ name })) - 1;
  }
  return message;
}

function buildEnum(enumType) {
  return new EnumDescriptorProto({
    name: enumType.typeName.slice(enumType.typeName.lastIndexOf('.') + 1),
    value: enumType.values.map((v) => new EnumValueDescriptorProto({ name: v.name, number: v.no })),
  });
}

function buildFile(file) {
  const usedFiles = new Set();
  const proto = new FileDescriptorProto({ name: file.name, package: file.pkg, syntax: 'proto3' });
  const built = new Map(); // type name -> DescriptorProto
  const parentOf = (typeName) => {
    const rel = typeName.slice(file.pkg.length + 1).split('.');
    return rel.length > 1 ? `${file.pkg}.${rel.slice(0, -1).join('.')}` : null;
  };
  const container = (typeName) => {
    const parent = parentOf(typeName);
    if (parent === null) return proto;
    const message = built.get(parent);
    if (!message) fail(`${typeName}: its enclosing message ${parent} is not in ${file.name}`);
    return message;
  };
  // Outer messages before the messages nested in them.
  const byDepth = [...file.messages].sort((a, b) => a.typeName.split('.').length - b.typeName.split('.').length);
  for (const messageType of byDepth) {
    const message = buildMessage(messageType, file, usedFiles);
    built.set(messageType.typeName, message);
    const parent = container(messageType.typeName);
    (parent === proto ? proto.messageType : parent.nestedType).push(message);
  }
  for (const enumType of file.enums) {
    const parent = container(enumType.typeName);
    (parent === proto ? proto.enumType : parent.enumType).push(buildEnum(enumType));
  }
  for (const used of usedFiles) {
    if (!file.imports.includes(used)) fail(`${file.name} uses ${used} without importing it`);
  }
  proto.dependency = file.imports.filter((name) => usedFiles.has(name));
  return proto;
}

// --- Checking the result against the package ----------------------------------------------------

function describeField(f) {
  const typeOf = (kind, T) => (kind === 'scalar' ? `scalar:${T}` : `${kind}:${T.typeName}`);
  const parts = [f.no, f.name, f.kind, f.repeated ? 'repeated' : 'single', f.opt ? 'optional' : '', f.oneof ? `oneof:${f.oneof.name}` : ''];
  if (f.kind === 'map') parts.push(`map:${f.K}:${typeOf(f.V.kind, f.V.T)}`);
  else parts.push(typeOf(f.kind, f.T));
  if (f.repeated && f.kind !== 'message') parts.push(f.packed ? 'packed' : 'unpacked');
  return parts.join(' ');
}

function check(set, loaded) {
  const registry = createRegistryFromDescriptors(set);
  let count = 0;
  for (const file of loaded) {
    for (const original of file.messages) {
      const rebuilt = registry.findMessage(original.typeName);
      if (!rebuilt) fail(`${original.typeName} is missing from the descriptor set`);
      const a = original.fields.list().map(describeField);
      const b = rebuilt.fields.list().map(describeField);
      if (a.join('\n') !== b.join('\n')) {
        fail(`${original.typeName} differs:\n  package:  ${a.join('\n            ')}\n  rebuilt:  ${b.join('\n            ')}`);
      }
      count++;
    }
    for (const original of file.enums) {
      const rebuilt = registry.findEnum(original.typeName);
      const values = (e) => e.values.map((v) => `${v.no}=${v.name}`).join(',');
      if (!rebuilt || values(original) !== values(rebuilt)) fail(`enum ${original.typeName} differs`);
      count++;
    }
  }
  return count;
}

// --- Main -----------------------------------------------------------------------------------------

const [outPath, ...roots] = process.argv.slice(2);
if (!outPath || roots.length === 0) fail('usage: livekit_descriptors.mjs OUT.pb FILE.proto...');

for (const root of roots) await loadFile(root);

// Dependencies before the files that import them, as protoc reads a descriptor set.
const ordered = [];
const visit = (name) => {
  if (ordered.some((p) => p.name === name)) return;
  const proto = buildFile(files.get(name));
  for (const dependency of proto.dependency) visit(dependency);
  ordered.push(proto);
};
for (const root of roots) visit(root);

const needed = ordered.map((p) => p.name).filter((name) => !name.startsWith('google/protobuf/'));
const unlisted = needed.filter((name) => !roots.includes(name));
if (unlisted.length > 0) {
  fail(`the listed files also need ${unlisted.join(', ')}: list them too (room/signal/CMakeLists.txt)`);
}

const set = new FileDescriptorSet({ file: ordered });
const types = check(set, ordered.map((p) => files.get(p.name)));

fs.mkdirSync(path.dirname(path.resolve(outPath)), { recursive: true });
const tmp = `${outPath}.tmp`;
fs.writeFileSync(tmp, set.toBinary());
fs.renameSync(tmp, outPath);
console.log(`livekit_descriptors: ${ordered.length} files, ${types} types checked -> ${outPath}`);
