// The C and POSIX locales name no language: the page formats in English (United States) there, with
// its grouping, rather than in a language "C" that has none.
import { test } from "node:test";
import assert from "node:assert/strict";
import { sharedEnvironment } from "./harness.mjs";
import { pressKeys, rows, waitForScreen } from "./page.mjs";

const env = sharedEnvironment();

for (const lang of ["C.UTF-8", "POSIX"]) {
  test(`with LANG=${lang} the page speaks en-US and groups amounts`, async () => {
    const driver = await env.session({ extraEnv: { LANG: lang, LC_ALL: "", LC_MESSAGES: "", LANGUAGE: "" } });
    try {
      await waitForScreen(driver);
      assert.equal(await driver.executeScript("return navigator.language"), "en-US");
      await pressKeys(driver, ["clear", "1", "2", "3", "6", ".", "5"]);
      const active = (await rows(driver)).find((r) => r.active);
      assert.deepEqual([active.code, active.value], ["USD", "1,236.50"]);
    } finally {
      await driver.stopDriver();
    }
  });
}
