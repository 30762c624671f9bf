// Reads the shared case tables of tests/cases, the same files the native GoogleTest suites read.
import { readFileSync } from 'node:fs';

export function loadCases(name) {
  return JSON.parse(readFileSync(new URL(`../../tests/cases/${name}`, import.meta.url), 'utf8'));
}
