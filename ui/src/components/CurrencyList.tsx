// The rows, and in edit mode a sortable list keyed by currency code: the grip starts a
// drag by pointer (after 4 px), touch (after 120 ms) or keyboard (Space or Enter, arrows, Space,
// Enter or Tab to drop), and a drop over another row hands the new order to setCurrencies. The
// screen-reader texts are the core's table's, with the codes as item and area names.
import {
  type Announcements,
  closestCenter,
  DndContext,
  type DragEndEvent,
  type DragStartEvent,
  KeyboardSensor,
  PointerSensor,
  TouchSensor,
  useSensor,
  useSensors,
} from "@dnd-kit/core";
import { arrayMove, SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { useRef } from "preact/hooks";
import type { CurrencyRow as RowModel } from "../../../web/store";
import { CurrencyRow, type RowActions, SortableCurrencyRow } from "./CurrencyRow";
import { filled, useScreenTexts } from "../texts";

interface Props extends RowActions {
  rows: RowModel[];
  editing: boolean;
  onReorder: (codes: string[]) => void;
  /** True from a keyboard pick-up to its drop or cancel. */
  onKeyboardDrag: (active: boolean) => void;
}

const listLook = "flex flex-col gap-2";

export function CurrencyList({ rows, editing, onReorder, onKeyboardDrag, ...actions }: Props) {
  if (!editing) {
    return (
      <ul class={listLook}>
        {rows.map((row) => (
          <CurrencyRow key={row.look.code} look={row.look} editing={false} {...actions} />
        ))}
      </ul>
    );
  }
  return <SortableList rows={rows} onReorder={onReorder} onKeyboardDrag={onKeyboardDrag} {...actions} />;
}

function SortableList({ rows, onReorder, onKeyboardDrag, ...actions }: Omit<Props, "editing">) {
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(TouchSensor, { activationConstraint: { delay: 120, tolerance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const codes = rows.map((row) => row.look.code);
  // A drag starts over its own place; saying so would drown "Picked up draggable item USD.".
  const leftHome = useRef(false);
  const texts = useScreenTexts();
  const said = (text: string, item: unknown, area?: unknown) => filled(text, { item: String(item), area: String(area) });
  const announcements: Announcements = {
    onDragStart: ({ active }) => said(texts.dragStarted, active.id),
    onDragOver({ active, over }) {
      if (!leftHome.current && over?.id === active.id) return undefined;
      leftHome.current = true;
      return over ? said(texts.dragOver, active.id, over.id) : said(texts.dragOverNone, active.id);
    },
    onDragEnd: ({ active, over }) => (over ? said(texts.dragDropped, active.id, over.id) : said(texts.dragDroppedNone, active.id)),
    onDragCancel: ({ active }) => said(texts.dragCancelled, active.id),
  };

  const onDragStart = (event: DragStartEvent) => {
    leftHome.current = false;
    if (event.activatorEvent instanceof KeyboardEvent) onKeyboardDrag(true);
  };
  // The key that drops or cancels is still on its way to the window's handler; it must not count.
  const finish = () => setTimeout(() => onKeyboardDrag(false));
  const onDragEnd = ({ active, over }: DragEndEvent) => {
    finish();
    if (!over || over.id === active.id) return;
    const from = codes.indexOf(String(active.id));
    const to = codes.indexOf(String(over.id));
    if (from >= 0 && to >= 0) onReorder(arrayMove(codes, from, to));
  };

  return (
    <DndContext
      sensors={sensors}
      collisionDetection={closestCenter}
      accessibility={{ announcements, screenReaderInstructions: { draggable: texts.dragInstructions } }}
      onDragStart={onDragStart} onDragEnd={onDragEnd}
      onDragCancel={finish}
    >
      <SortableContext items={codes} strategy={verticalListSortingStrategy}>
        <ul class={listLook}>
          {rows.map((row) => (
            <SortableCurrencyRow key={row.look.code} look={row.look} editing {...actions} />
          ))}
        </ul>
      </SortableContext>
    </DndContext>
  );
}
