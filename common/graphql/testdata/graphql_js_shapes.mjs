// Reads {"schema": SDL, "documents": [text, ...]} on stdin and answers, per document, what the
// reference implementation (graphql-js) makes of it: its syntax tree in the shape the C++ test
// builds from ours, its printed form, and whether it validates against the schema.
// Usage: node graphql_js_shapes.mjs <path of the graphql package>
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const graphql = require(process.argv[2]);

function typeText(type) {
  switch (type.kind) {
    case 'NonNullType': return typeText(type.type) + '!';
    case 'ListType': return '[' + typeText(type.type) + ']';
    default: return type.name.value;
  }
}

function value(v) {
  switch (v.kind) {
    case 'Variable': return { var: v.name.value };
    case 'IntValue': return { int: v.value };
    case 'FloatValue': return { float: v.value };
    case 'StringValue': return { string: v.value };
    case 'BooleanValue': return v.value;
    case 'NullValue': return null;
    case 'EnumValue': return { enum: v.value };
    case 'ListValue': return v.values.map(value);
    case 'ObjectValue': return { object: v.fields.map((f) => [f.name.value, value(f.value)]) };
  }
  throw new Error('unknown value kind ' + v.kind);
}

const args = (list) => (list || []).map((a) => ({ name: a.name.value, value: value(a.value) }));
const directives = (list) => (list || []).map((d) => ({ name: d.name.value, arguments: args(d.arguments) }));

function selections(set) {
  if (!set) return [];
  return set.selections.map((s) => {
    switch (s.kind) {
      case 'Field':
        return {
          field: s.name.value, alias: s.alias ? s.alias.value : null, arguments: args(s.arguments),
          directives: directives(s.directives), selections: selections(s.selectionSet),
        };
      case 'FragmentSpread':
        return { spread: s.name.value, directives: directives(s.directives) };
      case 'InlineFragment':
        return {
          inline: s.typeCondition ? s.typeCondition.name.value : null,
          directives: directives(s.directives), selections: selections(s.selectionSet),
        };
    }
    throw new Error('unknown selection kind ' + s.kind);
  });
}

function shape(doc) {
  const operations = [];
  const fragments = [];
  for (const d of doc.definitions) {
    if (d.kind === 'OperationDefinition') {
      operations.push({
        operation: d.operation, name: d.name ? d.name.value : null,
        variables: (d.variableDefinitions || []).map((v) => ({
          name: v.variable.name.value, type: typeText(v.type),
          default: v.defaultValue ? value(v.defaultValue) : null, directives: directives(v.directives),
        })),
        directives: directives(d.directives), selections: selections(d.selectionSet),
      });
    } else if (d.kind === 'FragmentDefinition') {
      fragments.push({
        name: d.name.value, typeCondition: d.typeCondition.name.value,
        directives: directives(d.directives), selections: selections(d.selectionSet),
      });
    } else {
      throw new Error('not executable: ' + d.kind);
    }
  }
  return { operations, fragments };
}

let input = '';
process.stdin.setEncoding('utf8');
process.stdin.on('data', (chunk) => { input += chunk; });
process.stdin.on('end', () => {
  const request = JSON.parse(input);
  const schema = graphql.buildSchema(request.schema);
  const answers = request.documents.map((text) => {
    let doc;
    try {
      doc = graphql.parse(text);
    } catch (e) {
      return { ok: false, error: String(e.message) };
    }
    try {
      const errors = graphql.validate(schema, doc);
      return { ok: true, shape: shape(doc), printed: graphql.print(doc), valid: errors.length === 0,
               errors: errors.map((e) => e.message) };
    } catch (e) {
      return { ok: false, error: String(e.message) };
    }
  });
  process.stdout.write(JSON.stringify(answers));
});
