// The core's table of the main screen's texts, given to every component under the screen. The page
// holds no text of its own: a label it shows is the table's, or a view model's.
import { createContext } from "preact";
import { useContext } from "preact/hooks";
import type { MainScreenTexts } from "../../web/store";

export const ScreenTexts = createContext<Readonly<MainScreenTexts> | null>(null);

export function useScreenTexts(): Readonly<MainScreenTexts> {
  const texts = useContext(ScreenTexts);
  if (!texts) throw new Error("useScreenTexts outside the main screen");
  return texts;
}

// A table's text with its blank filled: "Remove {code}" with { code: "USD" } is "Remove USD".
export function filled(text: string, blanks: Readonly<Record<string, string>>): string {
  return text.replace(/\{(\w+)\}/g, (blank, name: string) => blanks[name] ?? blank);
}
