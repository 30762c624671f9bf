// The chart of a pair's rate over a month, a year, five years or all the relay's history: a line
// with labelled axes, the market rate and the user's own rate or fee as lines, and the value and day
// under the pointer or the keyboard (arrows move along the days, Enter shows the whole list at that
// day's rates). Hand-drawn SVG, so that the page's policy needs nothing new; every number and text
// is the core's, this only places them.
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { ChartModel, ChartRange } from "../../../web/past";
import type { Store } from "../../../web/store";

interface Props {
  store: Store;
  base: string;
  quote: string;
  onPickDay: (day: string) => void;
}

const height = 176;
const pad = { left: 48, right: 10, top: 10, bottom: 22 };

// The index of the point nearest to x (0..1) in the ascending xs.
export function nearestPoint(xs: readonly number[], x: number): number {
  let lo = 0;
  let hi = xs.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (xs[mid] < x) lo = mid + 1;
    else hi = mid;
  }
  return lo > 0 && x - xs[lo - 1] < xs[lo] - x ? lo - 1 : lo;
}

// Half-pixel positions keep one-pixel lines on the device's pixels at 1×; at 2× they are crisp anyway.
const crisp = (v: number) => Math.round(v) + 0.5;

export function RateChart({ store, base, quote, onPickDay }: Props) {
  const [range, setRange] = useState<ChartRange>("1y");
  const [model, setModel] = useState<ChartModel>(() => store.chart());
  const [index, setIndex] = useState<number | null>(null);
  const [width, setWidth] = useState(340);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    let current = true;
    const opened = store.openChart(base, quote, range);
    setModel(store.chart());
    setIndex(null);
    opened.then(() => {
      if (current) setModel(store.chart());
    });
    return () => {
      current = false;
    };
  }, [store, base, quote, range]);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return undefined;
    const measure = () => setWidth(Math.max(200, Math.floor(element.clientWidth)));
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const plotW = width - pad.left - pad.right;
  const plotH = height - pad.top - pad.bottom;
  const px = (x: number) => pad.left + x * plotW;
  const py = (y: number) => pad.top + (1 - y) * plotH;
  const count = model.xs.length;
  const point = index !== null && index < count ? store.chartPoint(index) : null;

  let path = "";
  for (let i = 0; i < count; i++) path += `${i === 0 ? "M" : "L"}${px(model.xs[i]).toFixed(1)} ${py(model.ys[i]).toFixed(1)}`;

  const move = (event: PointerEvent) => {
    if (count === 0) return;
    const rect = (event.currentTarget as SVGSVGElement).getBoundingClientRect();
    const x = (event.clientX - rect.left - pad.left) / plotW;
    setIndex(nearestPoint(model.xs, Math.min(1, Math.max(0, x))));
  };
  const keys = (event: KeyboardEvent) => {
    if (count === 0) return;
    const at = index ?? count - 1;
    const page = Math.max(1, Math.round(count / 10));
    const next: Record<string, number> = {
      ArrowLeft: at - 1,
      ArrowRight: at + 1,
      ArrowDown: at - 1,
      ArrowUp: at + 1,
      PageDown: at - page,
      PageUp: at + page,
      Home: 0,
      End: count - 1,
    };
    if (event.key in next) {
      event.preventDefault();
      event.stopPropagation();
      setIndex(Math.min(count - 1, Math.max(0, index === null ? count - 1 : next[event.key])));
    } else if (event.key === "Enter" && point) {
      event.preventDefault();
      event.stopPropagation();
      onPickDay(point.day);
    }
  };

  return (
    <section class="mt-5" data-rate-chart aria-label={model.label}>
      <div class="flex items-center justify-between gap-2">
        <h3 class="text-sm font-medium text-zinc-700 dark:text-zinc-300">{model.title}</h3>
        <div role="radiogroup" aria-label={model.rangesLabel} class="flex gap-1 rounded-lg bg-zinc-200/80 p-0.5 dark:bg-zinc-800">
          {model.ranges.map((choice) => (
            <button
              key={choice.range}
              type="button"
              role="radio"
              aria-checked={choice.selected}
              aria-label={choice.name}
              onClick={() => setRange(choice.range)}
              class={`rounded-md px-2 py-0.5 text-xs font-medium ${
                choice.selected ? "bg-white shadow-sm dark:bg-zinc-700" : "text-zinc-600 dark:text-zinc-400"
              }`}
            >
              {choice.label}
            </button>
          ))}
        </div>
      </div>
      <div ref={box} class="mt-2">
        <svg
          role="img"
          aria-label={model.label}
          aria-describedby="rate-chart-summary"
          // SVG attributes keep their case: only the lower-case name makes it focusable.
          tabindex={count > 0 ? 0 : -1}
          width={width}
          height={height}
          viewBox={`0 0 ${width} ${height}`}
          onPointerMove={move}
          onKeyDown={keys}
          class="block cursor-crosshair touch-none rounded-lg outline-none focus-visible:ring-2 focus-visible:ring-emerald-500"
          data-chart-plot
        >
          {model.yTicks.map((tick) => (
            <g key={`y${tick.label}`}>
              <line x1={pad.left} x2={width - pad.right} y1={crisp(py(tick.at))} y2={crisp(py(tick.at))} class="stroke-zinc-200 dark:stroke-zinc-800" stroke-width="1" />
              <text x={pad.left - 6} y={py(tick.at)} text-anchor="end" dominant-baseline="middle" class="fill-zinc-500 text-[10px] tabular-nums dark:fill-zinc-400">
                {tick.label}
              </text>
            </g>
          ))}
          {model.xTicks.map((tick) => (
            <g key={`x${tick.label}`}>
              <line x1={crisp(px(tick.at))} x2={crisp(px(tick.at))} y1={pad.top + plotH} y2={pad.top + plotH + 4} class="stroke-zinc-300 dark:stroke-zinc-700" stroke-width="1" />
              <text x={px(tick.at)} y={height - 6} text-anchor={tick.at > 0.9 ? "end" : tick.at < 0.1 ? "start" : "middle"} class="fill-zinc-500 text-[10px] dark:fill-zinc-400">
                {tick.label}
              </text>
            </g>
          ))}
          {model.lines.map((line) => (
            <g key={line.kind} data-chart-line={line.kind}>
              <line
                x1={pad.left}
                x2={width - pad.right}
                y1={crisp(py(line.at))}
                y2={crisp(py(line.at))}
                stroke-width="1"
                stroke-dasharray={line.kind === "market" ? "4 3" : "1 2"}
                class={line.kind === "market" ? "stroke-zinc-500 dark:stroke-zinc-400" : "stroke-amber-500"}
              />
              <text
                x={width - pad.right}
                y={py(line.at) - 3}
                text-anchor="end"
                class={`text-[10px] ${line.kind === "market" ? "fill-zinc-600 dark:fill-zinc-300" : "fill-amber-600 dark:fill-amber-400"}`}
              >
                {line.label}
              </text>
            </g>
          ))}
          {count > 0 && <path d={path} fill="none" stroke-width="1.75" stroke-linejoin="round" class="stroke-emerald-500" />}
          {point && index !== null && (
            <g data-chart-cursor>
              <line x1={crisp(px(model.xs[index]))} x2={crisp(px(model.xs[index]))} y1={pad.top} y2={pad.top + plotH} class="stroke-zinc-400 dark:stroke-zinc-600" stroke-width="1" />
              <circle cx={px(model.xs[index])} cy={py(model.ys[index])} r="3.5" class="fill-emerald-500 stroke-white dark:stroke-zinc-900" stroke-width="1.5" />
            </g>
          )}
        </svg>
      </div>
      <p aria-live="polite" data-chart-readout class="mt-1 min-h-5 text-sm text-zinc-700 tabular-nums dark:text-zinc-300">
        {model.loading ? model.loadingText : (model.failure ?? point?.text ?? "")}
      </p>
      {point && (
        <button type="button" onClick={() => onPickDay(point.day)} class="mt-1 text-sm font-medium text-emerald-700 hover:underline dark:text-emerald-400" data-chart-pick>
          {model.pickLabel}
        </button>
      )}
      <p id="rate-chart-summary" class="mt-1 text-xs text-zinc-500 dark:text-zinc-400">
        {model.summary}
        {count > 0 && ` ${model.keysHint}`}
      </p>
    </section>
  );
}
