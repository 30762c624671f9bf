// The page holds no text of its own: every word it shows comes from the core's table or a view model,
// so a translation touches the core alone. This reads the views' source and fails on text written
// into them: JSX text, a literal in a named or labelled attribute or among an element's children,
// and anywhere in a view a literal that reads as a phrase ("Loading…", "Clear all?").
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import ts from "typescript";

const src = fileURLToPath(new URL("../src/", import.meta.url));
const textAttributes = new Set(["aria-label", "aria-description", "aria-roledescription", "aria-valuetext", "title", "placeholder", "alt", "label", "text", "hint"]);
const hasWord = (text) => /\p{L}{2,}/u.test(text);
// A capitalised word followed by a space or a sentence's punctuation; key names ("ArrowUp",
// "Escape") and class lists are not phrases.
const phrase = /^\p{Lu}\p{Ll}+(?:\s.*|[.:?!\u2026]+)$/u;

const comparisons = new Set([ts.SyntaxKind.EqualsEqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsEqualsToken, ts.SyntaxKind.EqualsEqualsToken, ts.SyntaxKind.ExclamationEqualsToken]);

// The literals an expression may show; one it is only compared with (a mode, a typeof) shows nothing.
function literalTexts(node, out) {
  if (ts.isBinaryExpression(node) && comparisons.has(node.operatorToken.kind)) {
    for (const side of [node.left, node.right]) if (!ts.isStringLiteralLike(side)) literalTexts(side, out);
    return out;
  }
  if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) out.push(node);
  else if (ts.isTemplateExpression(node)) {
    out.push(node.head, ...node.templateSpans.map((span) => span.literal));
    node.templateSpans.forEach((span) => literalTexts(span.expression, out));
    return out;
  }
  // A nested element is looked at on its own.
  if (!ts.isJsxElement(node) && !ts.isJsxSelfClosingElement(node) && !ts.isJsxFragment(node)) {
    ts.forEachChild(node, (child) => {
      literalTexts(child, out);
    });
  }
  return out;
}

function textsWrittenIn(file, code = readFileSync(file, "utf8")) {
  const source = ts.createSourceFile(file, code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TSX);
  const found = [];
  const at = (node) => `${relative(src, file)}:${source.getLineAndCharacterOfPosition(node.getStart()).line + 1}`;
  const visit = (node) => {
    if (ts.isJsxText(node) && hasWord(node.text)) found.push(`${at(node)} ${node.text.trim()}`);
    if (ts.isJsxAttribute(node) && textAttributes.has(node.name.getText()) && node.initializer) {
      for (const literal of literalTexts(node.initializer, [])) {
        if (hasWord(literal.text)) found.push(`${at(literal)} ${node.name.getText()}=${JSON.stringify(literal.text)}`);
      }
    }
    if (ts.isJsxExpression(node) && !ts.isJsxAttribute(node.parent) && node.expression) {
      for (const literal of literalTexts(node.expression, [])) {
        if (hasWord(literal.text)) found.push(`${at(literal)} ${JSON.stringify(literal.text)}`);
      }
    }
    if ((ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node)) && phrase.test(node.text) && !ts.isImportDeclaration(node.parent)) {
      found.push(`${at(node)} ${JSON.stringify(node.text)}`);
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return [...new Set(found)];
}

function views(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? views(join(dir, entry.name)) : entry.name.endsWith(".tsx") ? [join(dir, entry.name)] : [],
  );
}

test("the views write no text of their own", () => {
  const files = views(src);
  assert.ok(files.length > 20, "the views were found");
  assert.deepEqual(files.flatMap((file) => textsWrittenIn(file)), []);
});

test("the check finds text in each place a view could hold it", () => {
  const file = join(src, "components", "__probe__.tsx");
  const probe = [
    ["JSX text", "<p>No currency found</p>"],
    ["a labelled attribute", '<button aria-label="Refresh rates" />'],
    ["a template in an attribute", "<button title={`Remove ${code}`} />"],
    ["a literal among the children", '<p>{on ? "Clear" : model.clear}</p>'],
    ["a choice in an attribute", '<Button label={on ? "Done" : texts.edit} />'],
    ["a phrase held in a variable", 'const text = failed ? "The list could not be loaded." : "Loading…";'],
  ];
  const quiet = [
    '<div class="flex gap-2" data-code={code} />',
    'if (event.key === "Escape") close();',
    '<div>{view.mode === "market" && <p>{view.note}</p>}</div>',
    '<div aria-label={typeof title === "string" ? title : undefined} />',
  ];
  const check = (line) => textsWrittenIn(file, line);
  for (const [where, line] of probe) assert.notDeepEqual(check(line), [], where);
  for (const line of quiet) assert.deepEqual(check(line), [], line);
});
