
  const formulaInk = () => {
    const extents = [];
    for (const svg of dom.all("mjx-container > svg")) {
      const rect = dom.rect(svg);
      let top = rect.top, bottom = rect.bottom;
      try {
        const box = svg.getBBox(), matrix = svg.getScreenCTM();
        if (matrix && box.height > 0) {
          const a = matrix.d * box.y + matrix.f, b = matrix.d * (box.y + box.height) + matrix.f;
          top = Math.min(top, a, b);
          bottom = Math.max(bottom, a, b);
        }
      } catch (e) {}
      if (bottom > top) extents.push([top + window.scrollY, bottom + window.scrollY]);
    }
    return extents;
  };
