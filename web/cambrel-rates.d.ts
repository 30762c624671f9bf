// Types of the rates, catalogue, adjustments and formatting part of the core (bindings_rates.cpp and
// the wrappers in core.mjs). Amounts are plain decimal texts; rates tables are plain objects.

import type { Adjustment, RatesDocument, RatesMap } from './view-models';

// The document and its table (code → units per 1 USD, in the document's own order) as the C++ declares
// them (view-models.d.ts).
export type { RatesDocument, RatesMap };
// An adjustment's shape by its kind, as its fields visitor writes it (view-models.d.ts).
export type { Adjustment };

export type CurrencyCode = string;

export interface CurrencyEntry {
  code: CurrencyCode;
  name: string;
}

export interface LocalDay {
  year: number;
  month: number;
  day: number;
  midnightMs: number;
}

export interface CambrelRates {
  /** The table compiled into the program; the same frozen object on every call. */
  builtInRates(): Readonly<RatesDocument>;
  /** Not rounded to the target's digits; null when either rate is missing or zero. */
  convert(amount: string, from: CurrencyCode, to: CurrencyCode, rates: RatesMap): string | null;
  fractionDigits(code: string): number;
  /** Rounded to the currency's digits, plain ("111.66"); null when `amount` is not a number. */
  toStoredAmount(amount: string, code: CurrencyCode): string | null;
  /** In the module's locale; null when `amount` is not a number. */
  formatAmount(amount: string, code: CurrencyCode): string | null;
  formatExpression(expression: string): string;
  /** English; null for a time stamp that cannot be read. */
  relativeAge(updatedAt: string, nowMs: number): string | null;
  formatRate(x: number): string;
  localeSeparators(): string;
  /** A new table; neither input is changed. */
  effectiveRates(rates: RatesMap, adjustments: Readonly<Record<CurrencyCode, Adjustment>>): RatesMap;
  adjustmentBadge(adjustment: Adjustment | null | undefined): string | null;
  selectableCurrencies(rates: RatesMap): CurrencyEntry[];
  currencyName(code: CurrencyCode): string;
  /** A key of the flag images, or null (XDR). */
  flagFor(code: CurrencyCode): string | null;
  /** Without a tag, the user's language. */
  localCurrency(rates: RatesMap, tag?: string): CurrencyCode | null;
  defaultCurrencies(rates: RatesMap, tag?: string): CurrencyCode[];
  isValidRates(value: unknown): boolean;
  /** NaN for a text that is no number. */
  parseTypedNumber(text: string): number;
  toSixSignificant(x: number): string;
  /** GET of the relay (default: ratesEndpoint()); rejects with "Rates request failed (503)" and the like. */
  fetchRates(url?: string): Promise<RatesDocument>;
  ratesEndpoint(): string;
  /** Changes the locale of the formatting functions ("" is the default one). */
  setLocale(tag: string): void;
  languageTag(): string;
  localeFormatDate(ms: number, fields: 'weekdayDayMonth' | 'dayMonthYear'): string;
  localeFormatTime(ms: number): string;
  localeDay(ms: number): LocalDay;
  localeRelativeTime(count: number, unit: 'minute' | 'hour' | 'day'): string;
  localeLikelyRegion(tag: string): { region: string | null } | { error: string };
  localeCurrencyDigits(code: string): number | null;
  /** The rows' amounts for one typed number as the main screen builds them, for the benchmarks. */
  RowAmounts: new (codes: readonly CurrencyCode[], rates: RatesMap) => RowAmounts;
}

export interface RowAmounts {
  /** One text per code, "—" where there is no value. */
  amounts(typed: string, active: CurrencyCode): string[];
  delete(): void;
}
